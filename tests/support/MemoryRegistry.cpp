#include "tests/support/MemoryRegistry.h"

#include <set>

namespace {
// Counts itself in its registry while open.
class CountedKey : public MemoryRegistryKey {
public:
    CountedKey(std::vector<RegistryValue> values, std::vector<std::string> subkeys, int& openKeys)
        : MemoryRegistryKey(std::move(values), std::move(subkeys)), openKeys_(openKeys) {
        ++openKeys_;
    }
    ~CountedKey() override { --openKeys_; }
    CountedKey(const CountedKey&) = delete;
    CountedKey& operator=(const CountedKey&) = delete;

private:
    int& openKeys_;
};
} // namespace

// The next name below `path` of every key set under it, once each, in name order.
std::vector<std::string> MemoryRegistry::subkeysOf(RegistryRoot root, const std::string& path) const {
    const std::string prefix = path + "\\";
    std::set<std::string> names;
    for (const auto& [key, values] : keys_)
        if (key.first == root && key.second.rfind(prefix, 0) == 0)
            names.insert(key.second.substr(prefix.size(), key.second.find('\\', prefix.size()) - prefix.size()));
    return {names.begin(), names.end()};
}

void MemoryRegistry::setKey(RegistryRoot root, const std::string& path, std::vector<RegistryValue> values) {
    keys_[{root, path}] = std::move(values);
}

std::unique_ptr<RegistryKey> MemoryRegistry::openKey(RegistryRoot root, const std::string& path, uint32_t) {
    // A key set below another makes the one above it exist, without values, as the system's keys do.
    const auto key = keys_.find({root, path});
    std::vector<std::string> subkeys = subkeysOf(root, path);
    if (key == keys_.end() && subkeys.empty())
        return nullptr;
    return std::make_unique<CountedKey>(key == keys_.end() ? std::vector<RegistryValue>{} : key->second,
                                        std::move(subkeys), openKeys_);
}
