#pragma once

#include <windows.h>

// A kernel handle closed when it goes away. Empty is nullptr: a call that fails with INVALID_HANDLE_VALUE is
// checked before its result is kept here.
class Handle {
public:
    Handle() = default;
    explicit Handle(HANDLE handle) : handle_(handle) {}
    Handle(Handle&& other) noexcept : handle_(other.release()) {}
    Handle& operator=(Handle&& other) noexcept {
        reset(other.release());
        return *this;
    }
    ~Handle() { reset(nullptr); }

    HANDLE get() const { return handle_; }
    HANDLE release() {
        HANDLE handle = handle_;
        handle_ = nullptr;
        return handle;
    }

private:
    void reset(HANDLE handle) {
        if (handle_ != nullptr)
            ::CloseHandle(handle_);
        handle_ = handle;
    }
    HANDLE handle_ = nullptr;
};
