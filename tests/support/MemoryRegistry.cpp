#include "tests/support/MemoryRegistry.h"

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

void MemoryRegistry::setKey(RegistryRoot root, const std::string& path, std::vector<RegistryValue> values) {
    keys_[{root, path}] = std::move(values);
}

std::unique_ptr<RegistryKey> MemoryRegistry::openKey(RegistryRoot root, const std::string& path, uint32_t) {
    const auto key = keys_.find({root, path});
    if (key == keys_.end())
        return nullptr;
    return std::make_unique<CountedKey>(key->second, openKeys_);
}
