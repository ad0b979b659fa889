/*
 * Turns a module's version record into the main window's title and a dotted version string. The
 * record is read afresh on each call, from the program's own module unless an override is
 * installed. A missing or damaged record throws, and versionSoft lets that pass to its caller.
 */
#include "app/Version.h"

#include "app/Unit1.h"
#include "app/Unit2.h"

namespace {
const QByteArray kAppName = "Flashdock";

std::optional<ModuleInstance> installedVersionModule;
} // namespace

ModuleInstance versionModule() {
    return installedVersionModule.value_or(programInstance());
}

VersionModuleOverride::VersionModuleOverride(ModuleInstance replacement)
    : ScopedOverride(installedVersionModule, replacement) {}

// The release number is never shown in the title.
QByteArray versionTitle(const TVersionFixedInfo& info) {
    const std::array<std::uint16_t, 4>& fileVersion = info.FileVersion;
    return kAppName + " V" + QByteArray::number(fileVersion[0]) + "." + QByteArray::number(fileVersion[1]) + " Build " +
           QByteArray::number(fileVersion[3]);
}

QByteArray dottedVersion(const TVersionFixedInfo& info) {
    QByteArrayList numbers;
    for (const std::uint16_t number : info.FileVersion)
        numbers.append(QByteArray::number(number));
    return numbers.join('.');
}

TVersionFixedInfo readVersionRecord() {
    TVersionInfo info;
    info.LoadFromModule(versionModule());
    return info.FixedFileInfo();
}

void TForm1::versionSoft() {
    // Built before anything is stored, so a throw leaves both the name and the title as they were.
    const QByteArray title = versionTitle(readVersionRecord());
    appName_ = kAppName;
    setWindowTitle(QString::fromLocal8Bit(title));
}

void TForm1::btnAboutClick() {
    if (aboutWindow_ == nullptr)
        return;
    // Copied at each click, so the About window follows the current title; exec then holds this
    // handler until that window closes.
    aboutWindow_->setWindowTitle(windowTitle());
    aboutWindow_->exec();
}
