#pragma once

#include "platform/Module.h"
#include "platform/Override.h"

#include <optional>

// The module whose version record titles the main window: the program's own, unless a test installs
// another for as long as the guard lives.
ModuleInstance versionModule();

class VersionModuleOverride : public ScopedOverride<std::optional<ModuleInstance>> {
public:
    explicit VersionModuleOverride(ModuleInstance replacement);
};
