#pragma once

#include "platform/Override.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// Read-only access to the system registry. Names, paths and data are byte strings in the system's code page.
// Each system brings its own backend; tests install keys held in memory.

// Root keys and access masks carry the numbers Windows gives them, so the Windows backend passes them on.
enum class RegistryRoot : uint32_t { CurrentUser = 0x80000001, LocalMachine = 0x80000002 };
constexpr uint32_t kRegistryKeyRead = 0x20019;

// An open key. Releasing it closes it.
class RegistryKey {
public:
    virtual ~RegistryKey() = default;

    virtual bool valueExists(const std::string& name) = 0;
    // Every value name, in the registry's enumeration order.
    virtual std::vector<std::string> valueNames() = 0;
    // The names of the key's subkeys, in the registry's enumeration order.
    virtual std::vector<std::string> subkeyNames() = 0;
    // The data of a string value, without its terminating NUL; nothing when the value is missing or holds
    // another type of data.
    virtual std::optional<std::string> readString(const std::string& name) = 0;
};

class RegistryBackend {
public:
    virtual ~RegistryBackend() = default;

    // The key, or nothing when it does not exist or cannot be opened with `access`.
    virtual std::unique_ptr<RegistryKey> openKey(RegistryRoot root, const std::string& path, uint32_t access) = 0;
};

// The backend in use: the one installed last; with none installed, a registry without keys.
RegistryBackend& registryBackend();

// A registry in which no key opens.
RegistryBackend& registryWithoutKeys();

// Installs `replacement` until the guard goes away: the system's registry at start-up, memory keys in tests.
class RegistryBackendOverride : public ScopedOverride<RegistryBackend*> {
public:
    explicit RegistryBackendOverride(RegistryBackend& replacement);
};

// The system's own registry, which the program installs at start-up. Each system's backend defines it; a system
// without a registry has one without keys.
RegistryBackend& systemRegistry();

class RegistryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A registry object: settings made before opening, one key open at a time, closed when the object goes.
// Queries on an object whose key failed to open find nothing.
class TRegistry {
public:
    RegistryRoot RootKey = RegistryRoot::LocalMachine;
    uint32_t Access = kRegistryKeyRead;

    bool OpenKeyReadOnly(const std::string& path);
    bool ValueExists(const std::string& name) const;
    std::vector<std::string> GetValueNames() const;
    std::vector<std::string> GetKeyNames() const;
    // Throws RegistryError when the value is missing or holds no string.
    std::string ReadString(const std::string& name) const;

private:
    std::unique_ptr<RegistryKey> key_;
};
