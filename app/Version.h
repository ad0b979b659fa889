#pragma once

#include "platform/Module.h"

#include <optional>

// The module whose version record titles the main window: the program's own, unless a test installs
// another for as long as the guard lives.
ModuleInstance versionModule();

class VersionModuleOverride {
public:
    explicit VersionModuleOverride(ModuleInstance replacement);
    ~VersionModuleOverride();
    VersionModuleOverride(const VersionModuleOverride&) = delete;
    VersionModuleOverride& operator=(const VersionModuleOverride&) = delete;

private:
    std::optional<ModuleInstance> previous_;
};
