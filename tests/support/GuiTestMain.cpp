#include "app/Translation.h"
#include "platform/Thread.h"
#include "platform/qt/WindowSystem.h"

#include <QApplication>

#include <gtest/gtest.h>

// Every GUI test binary: real widgets on the offscreen platform, the texts of the user's language as at
// start-up, hand-overs served by the event loop.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    chooseDensityScaling();
    QApplication application(argc, argv);
    installStartupTranslation(application);
    installUiHandOver();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
