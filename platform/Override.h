#pragma once

#include <utility>

// Puts `replacement` into `slot` for as long as the guard lives, then puts back what was there: how a test,
// or start-up, swaps in another piece of the platform for a while.
template <typename T> class ScopedOverride {
public:
    ScopedOverride(T& slot, T replacement) : slot_(slot), previous_(std::exchange(slot, std::move(replacement))) {}
    ~ScopedOverride() { slot_ = std::move(previous_); }
    ScopedOverride(const ScopedOverride&) = delete;
    ScopedOverride& operator=(const ScopedOverride&) = delete;

private:
    T& slot_;
    T previous_;
};
