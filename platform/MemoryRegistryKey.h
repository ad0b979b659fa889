#pragma once

#include "platform/Registry.h"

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
