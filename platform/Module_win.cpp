#include "platform/Module.h"

#include <windows.h>

std::optional<ResourceBytes> findModuleResource(ModuleInstance module, std::uint16_t type, std::uint16_t id) {
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(type));
    if (found == nullptr)
        return std::nullopt;
    // A loaded resource stays mapped as long as its module: nothing to release.
    HGLOBAL loaded = LoadResource(module, found);
    const void* data = loaded == nullptr ? nullptr : LockResource(loaded);
    if (data == nullptr)
        return std::nullopt;
    return ResourceBytes{static_cast<const unsigned char*>(data), SizeofResource(module, found)};
}

ModuleInstance programInstance() {
    return GetModuleHandleW(nullptr);
}
