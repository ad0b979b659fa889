#include "platform/MemoryRegistry.h"

#include <algorithm>

namespace {
// Counts itself in its registry while open.
class CountedKey : public MemoryRegistryKey {
public:
    CountedKey(std::vector<RegistryValue> values, int& openKeys)
        : MemoryRegistryKey(std::move(values)), openKeys_(openKeys) {
        ++openKeys_;
    }
    ~CountedKey() override { --openKeys_; }
    CountedKey(const CountedKey&) = delete;
    CountedKey& operator=(const CountedKey&) = delete;

private:
    int& openKeys_;
};
} // namespace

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

void MemoryRegistry::setKey(RegistryRoot root, const std::string& path, std::vector<RegistryValue> values) {
    keys_[{root, path}] = std::move(values);
}

std::unique_ptr<RegistryKey> MemoryRegistry::openKey(RegistryRoot root, const std::string& path, uint32_t) {
    const auto key = keys_.find({root, path});
    if (key == keys_.end())
        return nullptr;
    return std::make_unique<CountedKey>(key->second, openKeys_);
}
