#pragma once

#include "platform/Registry.h"

#include <map>
#include <utility>

// A registry value as stored: its name and, for a string value, its data.
struct RegistryValue {
    std::string name;
    std::optional<std::string> text; // nothing: data of another type, such as a number
};

// A key whose values are held in memory, in enumeration order.
class MemoryRegistryKey : public RegistryKey {
public:
    explicit MemoryRegistryKey(std::vector<RegistryValue> values) : values_(std::move(values)) {}

    bool valueExists(const std::string& name) override;
    std::vector<std::string> valueNames() override;
    std::optional<std::string> readString(const std::string& name) override;

private:
    const RegistryValue* find(const std::string& name) const;

    std::vector<RegistryValue> values_;
};

// A registry whose keys are held in memory. It counts the keys open, so a test can see them closed.
class MemoryRegistry : public RegistryBackend {
public:
    void setKey(RegistryRoot root, const std::string& path, std::vector<RegistryValue> values);
    std::unique_ptr<RegistryKey> openKey(RegistryRoot root, const std::string& path, uint32_t access) override;
    int openKeys() const { return openKeys_; }

private:
    std::map<std::pair<RegistryRoot, std::string>, std::vector<RegistryValue>> keys_;
    int openKeys_ = 0;
};
