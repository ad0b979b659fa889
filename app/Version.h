#pragma once

#include "app/vinfo.h"
#include "platform/Module.h"
#include "platform/Override.h"

#include <QByteArray>

#include <optional>

// The module whose version record titles the main window: the program's own, unless a test installs
// another for as long as the guard lives.
ModuleInstance versionModule();

class VersionModuleOverride : public ScopedOverride<std::optional<ModuleInstance>> {
public:
    explicit VersionModuleOverride(ModuleInstance replacement);
};

// The fixed part of the version record of versionModule(). Throws std::runtime_error when it has none or
// it is malformed.
TVersionFixedInfo readVersionRecord();

// "Flashdock V1.7 Build 44": the main window's title.
QByteArray versionTitle(const TVersionFixedInfo& info);

// The whole file version, "1.7.0.44".
QByteArray dottedVersion(const TVersionFixedInfo& info);
