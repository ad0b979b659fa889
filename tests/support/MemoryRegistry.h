#pragma once

#include "platform/MemoryRegistryKey.h"

#include <map>
#include <utility>

// A registry whose keys are held in memory, each key's subkeys those set below it. It counts the keys open, so a
// test can see them closed.
class MemoryRegistry : public RegistryBackend {
public:
    void setKey(RegistryRoot root, const std::string& path, std::vector<RegistryValue> values);
    std::unique_ptr<RegistryKey> openKey(RegistryRoot root, const std::string& path, uint32_t access) override;
    int openKeys() const { return openKeys_; }

private:
    std::vector<std::string> subkeysOf(RegistryRoot root, const std::string& path) const;

    std::map<std::pair<RegistryRoot, std::string>, std::vector<RegistryValue>> keys_;
    int openKeys_ = 0;
};
