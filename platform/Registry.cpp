#include "platform/Registry.h"

namespace {
class RegistryWithoutKeys : public RegistryBackend {
public:
    std::unique_ptr<RegistryKey> openKey(RegistryRoot, const std::string&, uint32_t) override { return nullptr; }
};

RegistryBackend* installed = nullptr;
} // namespace

RegistryBackend& registryBackend() {
    if (installed == nullptr)
        installed = &registryWithoutKeys();
    return *installed;
}

RegistryBackend& registryWithoutKeys() {
    static RegistryWithoutKeys withoutKeys;
    return withoutKeys;
}

RegistryBackendOverride::RegistryBackendOverride(RegistryBackend& replacement)
    : ScopedOverride(installed, &replacement) {}

bool TRegistry::OpenKeyReadOnly(const std::string& path) {
    key_ = registryBackend().openKey(RootKey, path, Access);
    return key_ != nullptr;
}

bool TRegistry::ValueExists(const std::string& name) const {
    return key_ && key_->valueExists(name);
}

std::vector<std::string> TRegistry::GetValueNames() const {
    return key_ ? key_->valueNames() : std::vector<std::string>{};
}

std::vector<std::string> TRegistry::GetKeyNames() const {
    return key_ ? key_->subkeyNames() : std::vector<std::string>{};
}

std::string TRegistry::ReadString(const std::string& name) const {
    std::optional<std::string> text = key_ ? key_->readString(name) : std::nullopt;
    if (!text)
        throw RegistryError("The registry value \"" + name + "\" holds no string");
    return *std::move(text);
}
