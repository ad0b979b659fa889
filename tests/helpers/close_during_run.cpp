// Flashdock as started by a user, who starts a tool run and closes the main window as soon as the tool's
// first output is in the log, while the tool still runs. Prints a line once the application has ended.
#include "app/ConsoleState.h"
#include "app/Startup.h"
#include "app/Unit1.h"
#include "console/RunState.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

namespace {
bool closedDuringRun = false;

void closeOnFirstOutput(TForm1& form) {
    QObject::connect(form.memLog, &QPlainTextEdit::textChanged, &form, [&form] {
        if (closedDuringRun || form.memLog->toPlainText().isEmpty())
            return;
        closedDuringRun = form.lblStatut->text() == "RUNNING";
        form.close();
    });
}

// Runs as the application object is made, before the windows exist: the run starts once the event loop does.
void startRunOnceUp() {
    QTimer::singleShot(0, [] {
        TForm1& form = *consoleState.Form1;
        form.console().Exec(form.console().toolName(), {"started"}, RunMode::Erase);
        closeOnFirstOutput(form);
    });
}
} // namespace

int main(int argc, char** argv) {
    qAddPreRoutine(startRunOnceUp);
    const int exitCode = runApplication(argc, argv);
    if (closedDuringRun)
        std::printf("closed during a run\n");
    return exitCode;
}
