// The system asks Flashdock to end (SIGTERM at a logout, SIGHUP when its terminal goes, SIGINT for Ctrl-C in it)
// at moments a user meets: while it stops its tool for an earlier request, and while start-up shows a message.
#include "tests/support/ChildSignals.h"
#include "tests/support/ToolRunFixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <string>
#include <vector>

#include <sys/types.h>

namespace {

void sendSignal(const QProcess& process, int signal) {
    ::kill(static_cast<pid_t>(process.processId()), signal);
}

// Waits, while `process` runs, until `done` says so; false when the process ends first or the wait outlasts
// the safety net.
template <typename Condition> bool waitWhileRunning(QProcess& process, Condition done, int safetyNetMs) {
    constexpr int kLookEveryMs = 10;
    for (int waited = 0; waited < safetyNetMs; waited += kLookEveryMs) {
        if (done())
            return true;
        if (process.waitForFinished(kLookEveryMs))
            return done();
    }
    return false;
}

// Whether the process handles `signal` itself, as its status in /proc shows: the mask of caught signals.
bool catchesSignal(const QProcess& process, int signal) {
    std::ifstream status("/proc/" + std::to_string(process.processId()) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigCgt:", 0) == 0)
            return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1) & 1) != 0;
    return false;
}

class TerminationRequestTest : public ToolRunTest {
protected:
    // The process id the tool wrote once its run had begun; 0 when the application ended first.
    long waitForTool(QProcess& application) {
        if (!waitWhileRunning(application, [] { return QFile::exists("tool.pid"); }, kSafetyNetMs))
            return 0;
        return readFile("tool.pid").toLong();
    }
};

struct SecondRequest {
    const char* name;
    int signal;
};

// The first request stops the tool, which takes its time over Ctrl-C; a second one meanwhile, the user's
// impatience or the session's own, changes nothing: Flashdock leaves only once its tool has ended, never
// leaving it behind, and ends normally.
TEST_F(TerminationRequestTest, SecondRequestDuringTheStopLeavesNoToolBehind) {
    const std::vector<SecondRequest> requests = {{"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP}};
    installHelperAsTool("linger_after_interrupt");
    for (const SecondRequest& second : requests) {
        SCOPED_TRACE(second.name);
        QFile::remove("tool.pid");
        QFile::remove("interrupted");
        QProcess application;
        // As from a terminal, whatever this test's own starter ignores: Flashdock keeps ignoring what it was
        // started ignoring.
        application.setChildProcessModifier([] {
            ::signal(SIGINT, SIG_DFL);
            ::signal(SIGHUP, SIG_DFL);
        });
        startApplicationWithRun(application, "outside");
        const long toolId = waitForTool(application);
        ASSERT_GT(toolId, 0);

        sendSignal(application, SIGTERM);
        // The tool heard Ctrl-C: Flashdock is waiting for it to end.
        ASSERT_TRUE(waitWhileRunning(application, [] { return QFile::exists("interrupted"); }, kSafetyNetMs));
        sendSignal(application, second.signal);

        ASSERT_TRUE(application.waitForFinished(kSafetyNetMs));
        const bool toolLeftBehind = processRuns(toolId);
        if (toolLeftBehind)
            killProcess(toolId);
        EXPECT_FALSE(toolLeftBehind) << "Flashdock ended before its tool";
        EXPECT_EQ(application.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(application.exitCode(), 0);
        EXPECT_EQ(application.readAllStandardOutput().toStdString(),
                  "ended during a run without a question, once the tool was stopped\n");
    }
}

// Start-up and the end take a second or two; a request that is lost leaves the program running for good.
constexpr int kStartUpAndEndMs = 60000;

// In a folder without firmware, start-up tells so in a message box of its own before the window's loop runs.
// The program really started, with no scripted dialogs: the box is modal, and the request comes while start-up
// waits on it. The program is asked once it handles the request itself (before that, the signal would simply
// end it); the first loop to run after that is the message box's.
TEST_F(TerminationRequestTest, RequestDuringStartUpEndsTheProgram) {
    QTemporaryDir emptyFolder;
    ASSERT_TRUE(emptyFolder.isValid());
    QProcess program;
    program.setWorkingDirectory(emptyFolder.path());
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(FLASHDOCK_PROGRAM, {"-platform", "offscreen"});
    ASSERT_TRUE(program.waitForStarted());
    ASSERT_TRUE(waitWhileRunning(program, [&program] { return catchesSignal(program, SIGTERM); }, kSafetyNetMs));

    sendSignal(program, SIGTERM);

    EXPECT_TRUE(program.waitForFinished(kStartUpAndEndMs)) << "the request was lost";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
}

} // namespace
