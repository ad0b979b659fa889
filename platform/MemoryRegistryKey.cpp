#include "platform/MemoryRegistryKey.h"

#include <algorithm>

const RegistryValue* MemoryRegistryKey::find(const std::string& name) const {
    const auto value =
        std::find_if(values_.begin(), values_.end(), [&](const RegistryValue& each) { return each.name == name; });
    return value == values_.end() ? nullptr : &*value;
}

bool MemoryRegistryKey::valueExists(const std::string& name) {
    return find(name) != nullptr;
}

std::vector<std::string> MemoryRegistryKey::valueNames() {
    std::vector<std::string> names;
    names.reserve(values_.size());
    for (const RegistryValue& value : values_)
        names.push_back(value.name);
    return names;
}

std::optional<std::string> MemoryRegistryKey::readString(const std::string& name) {
    const RegistryValue* value = find(name);
    return value ? value->text : std::nullopt;
}
