#include "app/Version.h"

#include "app/ConsoleState.h"
#include "app/Unit1.h"
#include "app/Unit2.h"
#include "app/vinfo.h"

namespace {
const QByteArray kAppName = "Flashdock";

std::optional<ModuleInstance> installedVersionModule;

struct TitleNumbers {
    QByteArray build;
    QByteArray minor;
    QByteArray major;
};

// The numbers of the title, read from the version record; the release number is never shown.
TitleNumbers readTitleNumbers() {
    TVersionInfo info;
    info.LoadFromModule(versionModule());
    const std::array<std::uint16_t, 4>& fileVersion = info.FixedFileInfo().FileVersion;
    TitleNumbers numbers;
    numbers.build = QByteArray::number(fileVersion[3]);
    numbers.minor = QByteArray::number(fileVersion[1]);
    numbers.major = QByteArray::number(fileVersion[0]);
    return numbers;
}
} // namespace

ModuleInstance versionModule() {
    return installedVersionModule.value_or(programInstance());
}

VersionModuleOverride::VersionModuleOverride(ModuleInstance replacement)
    : ScopedOverride(installedVersionModule, replacement) {}

void TForm1::versionSoft() {
    const TitleNumbers numbers = readTitleNumbers();
    const QByteArray title = kAppName + " V" + numbers.major + "." + numbers.minor + " Build " + numbers.build;
    consoleState.appName = kAppName;
    consoleState.Form1->setWindowTitle(QString::fromLocal8Bit(title));
}

void TForm1::btnAboutClick() {
    consoleState.Form2->setWindowTitle(consoleState.Form1->windowTitle());
    consoleState.Form2->exec();
}
