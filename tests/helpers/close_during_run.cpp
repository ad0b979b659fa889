// Flashdock as started by a user, who starts a tool run and closes the main window as soon as the tool's
// first output is in the log, while the tool still runs, and answers Yes when asked whether to stop it; or, with
// FLASHDOCK_TEST_END=terminate, whose session ends then instead (SIGTERM, POSIX). Prints a line once the
// application has ended.
#include "app/ConsoleState.h"
#include "app/Startup.h"
#include "app/Unit1.h"
#include "console/Questions.h"
#include "platform/qt/Platform.h"

#include <QCoreApplication>
#include <QTimer>

#include <csignal>
#include <cstdio>

namespace {
bool closedDuringRun = false;
bool toolStopped = false;
bool askedToStop = false;

// The system's own desktop, but for the user's answer to a question.
class UserWhoAnswersYes : public Platform {
public:
    explicit UserWhoAnswersYes(Platform& system) : system_(system) {}

    QSize primaryScreenSize() override { return system_.primaryScreenSize(); }
    void showInformation(const QString& text) override { system_.showInformation(text); }
    void showError(const QString& text) override { system_.showError(text); }
    int askQuestion(const QString&, const QString&, const std::vector<QuestionButton>&, int) override {
        askedToStop = true;
        return kAnswerYes;
    }
    std::optional<QString> selectDirectory(const QString& initialDir, const QString& title) override {
        return system_.selectDirectory(initialDir, title);
    }
    std::optional<QString> selectSaveFile(const SaveDialogRequest& request) override {
        return system_.selectSaveFile(request);
    }
    void setClipboardText(const QString& text) override { system_.setClipboardText(text); }
    bool openUrl(const QString& url) override { return system_.openUrl(url); }
    std::optional<QString> groupNeededForDevice(const QString& path) override {
        return system_.groupNeededForDevice(path);
    }
    bool fileNamesIgnoreCase() override { return system_.fileNamesIgnoreCase(); }

private:
    Platform& system_;
};

void closeOnFirstOutput(TForm1& form) {
    QObject::connect(form.memLog, &QPlainTextEdit::textChanged, &form, [&form] {
        if (closedDuringRun || form.memLog->toPlainText().isEmpty())
            return;
        closedDuringRun = form.lblStatut->text() == "RUNNING";
        if (qgetenv("FLASHDOCK_TEST_END") == "terminate")
            std::raise(SIGTERM);
        else
            form.close();
    });
    QObject::connect(&form.console(), &FlashingConsole::runEnded, &form,
                     [&form] { toolStopped = form.console().runEnd().Stopped; });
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
    UserWhoAnswersYes user(platform());
    const PlatformOverride answering(user);
    const int exitCode = runApplication(argc, argv);
    if (closedDuringRun && toolStopped)
        std::printf(askedToStop ? "closed during a run, once the tool was stopped\n"
                                : "ended during a run without a question, once the tool was stopped\n");
    return exitCode;
}
