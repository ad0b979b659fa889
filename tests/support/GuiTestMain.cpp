#include "app/Translation.h"
#include "platform/Thread.h"
#include "platform/qt/WindowSystem.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstring>

namespace {
// CTest's ENVIRONMENT keeps only the first variable of a test that gtest_discover_tests registers (CMake 3.25
// splits its list into separate properties), so the test's variables come as arguments, "--environment=NAME=VALUE",
// set here before Qt reads them and taken out of the arguments Qt and GoogleTest see.
constexpr const char* kEnvironmentOption = "--environment=";

void takeEnvironmentArguments(int& argc, char** argv) {
    const std::size_t optionLength = std::strlen(kEnvironmentOption);
    int kept = 0;
    for (int index = 0; index < argc; ++index) {
        const char* argument = argv[index];
        const bool isEnvironment = index > 0 && std::strncmp(argument, kEnvironmentOption, optionLength) == 0;
        const char* equals = isEnvironment ? std::strchr(argument + optionLength, '=') : nullptr;
        if (equals == nullptr) {
            argv[kept++] = argv[index];
            continue;
        }
        const QByteArray name(argument + optionLength, equals - argument - qsizetype(optionLength));
        qputenv(name.constData(), QByteArray(equals + 1));
    }
    argc = kept;
    argv[argc] = nullptr;
}
} // namespace

// Every GUI test binary: real widgets on the offscreen platform, the texts of the user's language as at
// start-up, hand-overs served by the event loop.
int main(int argc, char** argv) {
    takeEnvironmentArguments(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    chooseDensityScaling();
    QApplication application(argc, argv);
    installStartupTranslation(application);
    installUiHandOver();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
