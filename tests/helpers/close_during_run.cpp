// Flashdock as started by a user, who starts a tool run and closes the main window as soon as the tool's
// first output is in the log, while the tool still runs, and answers Yes when asked whether to stop it (the
// dialogs scripted); or, with FLASHDOCK_TEST_END=terminate, whose session ends then instead (SIGTERM, POSIX);
// or, with FLASHDOCK_TEST_END=outside, who leaves the run going for the test to end the application with
// signals of its own. Prints a line once the application has ended.
#include "app/Startup.h"
#include "app/Unit1.h"
#include "console/Questions.h"
#include "platform/qt/Platform.h"
#include "tests/support/ScriptedPlatform.h"

#include <QApplication>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {
bool endedDuringRun = false;
bool toolStopped = false;

const QByteArray ending = qgetenv("FLASHDOCK_TEST_END");

void closeOnFirstOutput(TForm1& form) {
    QObject::connect(form.memLog, &QPlainTextEdit::textChanged, &form, [&form] {
        if (endedDuringRun || form.memLog->toPlainText().isEmpty())
            return;
        endedDuringRun = form.lblStatut->text() == "RUNNING";
        if (ending == "terminate")
            std::raise(SIGTERM);
        else
            form.close();
    });
}

TForm1& mainWindow() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* form = qobject_cast<TForm1*>(window))
            return *form;
    std::fputs("no main window\n", stderr);
    std::exit(1);
}

// Runs as the application object is made, before the windows exist: the run starts once the event loop does.
void startRunOnceUp() {
    QTimer::singleShot(0, [] {
        TForm1& form = mainWindow();
        form.console().Exec(form.console().toolName(), {"started"}, RunMode::Erase);
        QObject::connect(&form.console(), &FlashingConsole::activityChanged, &form, [&form](ConsoleActivity now) {
            if (now == ConsoleActivity::Idle)
                toolStopped = form.console().runEnd().Stopped;
        });
        if (ending != "outside")
            closeOnFirstOutput(form);
        else
            QObject::connect(qApp, &QCoreApplication::aboutToQuit, &form,
                             [&form] { endedDuringRun = !form.console().idle(); });
    });
}
} // namespace

int main(int argc, char** argv) {
    qAddPreRoutine(startRunOnceUp);
    ScriptedPlatform user;
    user.questionAnswers = {kAnswerYes};
    const PlatformOverride answering(user);
    const int exitCode = runApplication(argc, argv);
    if (endedDuringRun && toolStopped)
        std::printf(!user.questions.empty() ? "closed during a run, once the tool was stopped\n"
                                            : "ended during a run without a question, once the tool was stopped\n");
    return exitCode;
}
