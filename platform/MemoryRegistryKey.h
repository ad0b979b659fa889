#pragma once

#include "platform/Registry.h"

#include <utility>

// A registry value as stored: its name and, for a string value, its data.
struct RegistryValue {
    std::string name;
    std::optional<std::string> text; // nothing: data of another type, such as a number
};

// A key whose values and subkey names are held in memory, in enumeration order.
class MemoryRegistryKey : public RegistryKey {
public:
    explicit MemoryRegistryKey(std::vector<RegistryValue> values, std::vector<std::string> subkeys = {})
        : values_(std::move(values)), subkeys_(std::move(subkeys)) {}

    bool valueExists(const std::string& name) override;
    std::vector<std::string> valueNames() override;
    std::vector<std::string> subkeyNames() override { return subkeys_; }
    std::optional<std::string> readString(const std::string& name) override;

private:
    const RegistryValue* find(const std::string& name) const;

    std::vector<RegistryValue> values_;
    std::vector<std::string> subkeys_;
};
