#pragma once

#include "app/Translation.h"
#include "bench/Benchmarks.h"
#include "platform/Thread.h"

#include <QApplication>

// Runs the picked benchmarks of windows: widgets without a display unless one is asked for, the texts as at
// start-up (the boxes read their prompts), and the event loop as the runs' hand-over, as in the program.
inline int runWindowBenchmarks(int& argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    installStartupTranslation(application);
    installUiHandOver();
    return runPickedBenchmarks(argc, argv);
}
