#include "platform/Registry.h"

#include "platform/SystemText_win.h"

#include <windows.h>

#include <algorithm>

namespace {
// The longest value name the registry allows, in characters.
constexpr DWORD kLongestValueName = 16383;
// The longest key name the registry allows, in characters.
constexpr DWORD kLongestKeyName = 255;

HKEY rootHandle(RegistryRoot root) {
    // A predefined key is its number sign-extended to a handle, as the system headers define them.
    return reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG>(static_cast<uint32_t>(root))));
}

bool isString(DWORD type) {
    return type == REG_SZ || type == REG_EXPAND_SZ;
}

class Win32Key : public RegistryKey {
public:
    explicit Win32Key(HKEY key) : key_(key) {}
    ~Win32Key() override { RegCloseKey(key_); }
    Win32Key(const Win32Key&) = delete;
    Win32Key& operator=(const Win32Key&) = delete;

    bool valueExists(const std::string& name) override {
        return RegQueryValueExW(key_, wideText(name).c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    }

    std::vector<std::string> valueNames() override {
        DWORD count = 0;
        if (RegQueryInfoKeyA(key_, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, nullptr, nullptr,
                             nullptr, nullptr) != ERROR_SUCCESS)
            return {};
        std::vector<std::string> names;
        std::wstring name(kLongestValueName + 1, L'\0');
        for (DWORD index = 0; index < count; ++index) {
            DWORD length = static_cast<DWORD>(name.size());
            // Fails with ERROR_NO_MORE_ITEMS when values went away since they were counted.
            if (RegEnumValueW(key_, index, name.data(), &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
                break;
            names.push_back(systemBytes(name.substr(0, length)));
        }
        return names;
    }

    std::vector<std::string> subkeyNames() override {
        std::vector<std::string> names;
        std::wstring name(kLongestKeyName + 1, L'\0');
        for (DWORD index = 0;; ++index) {
            DWORD length = static_cast<DWORD>(name.size());
            // Ends with ERROR_NO_MORE_ITEMS after the last one.
            if (RegEnumKeyExW(key_, index, name.data(), &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
                break;
            names.push_back(systemBytes(name.substr(0, length)));
        }
        return names;
    }

    std::optional<std::string> readString(const std::string& name) override {
        const std::wstring valueName = wideText(name);
        for (;;) {
            DWORD type = 0;
            DWORD size = 0;
            if (RegQueryValueExW(key_, valueName.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
                !isString(type))
                return std::nullopt;
            std::wstring data((size + 1) / sizeof(wchar_t), L'\0');
            DWORD filled = static_cast<DWORD>(data.size() * sizeof(wchar_t));
            const LONG status = RegQueryValueExW(key_, valueName.c_str(), nullptr, &type,
                                                 reinterpret_cast<BYTE*>(data.data()), &filled);
            if (status == ERROR_MORE_DATA)
                continue; // the value grew between the two queries
            if (status != ERROR_SUCCESS || !isString(type))
                return std::nullopt;
            data.resize(filled / sizeof(wchar_t));
            // The data may or may not carry its terminating NUL; nothing after one belongs to the string.
            data.resize(std::min(data.size(), data.find(L'\0')));
            return systemBytes(data);
        }
    }

private:
    HKEY key_;
};

class Win32Registry : public RegistryBackend {
public:
    std::unique_ptr<RegistryKey> openKey(RegistryRoot root, const std::string& path, uint32_t access) override {
        HKEY key = nullptr;
        if (RegOpenKeyExW(rootHandle(root), wideText(path).c_str(), 0, access, &key) != ERROR_SUCCESS)
            return nullptr;
        return std::make_unique<Win32Key>(key);
    }
};
} // namespace

RegistryBackend& systemRegistry() {
    static Win32Registry win32Registry;
    return win32Registry;
}
