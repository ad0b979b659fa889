// How the POSIX process layer starts a child and reads its end: what cannot be started, where a bare name is
// looked for, a child that a signal ended or whose status is lost, and a process it left behind.
#include "platform/CommandLine.h"
#include "platform/StopSteps.h"
#include "runner/ShellCommandRunner.h"
#include "tests/support/ChildProcesses.h"
#include "tests/support/ChildSignals.h"
#include "tests/support/HelperPrograms.h"
#include "tests/support/Pattern.h"
#include "tests/support/RunRecorder.h"
#include "tests/support/TemporaryFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

std::string commandLine(const std::string& helper, const std::vector<std::string>& arguments) {
    return joinCommandLine(helperProgram(helper), arguments);
}

// How a child ended: by a signal, which the status shows as a shell does, or by itself with the same status.
struct ChildEndCase {
    const char* name;
    std::string line;
    int32_t exitStatus;
    int32_t termSignal;
};

TEST(ChildEndTest, SignalThatEndedTheChildIsKnownBesideItsStatusAndItsOutputArrives) {
    const std::vector<ChildEndCase> cases = {
        {"killed", commandLine("write_then_kill_self", {"before the end\n"}), 128 + SIGKILL, SIGKILL},
        {"terminated", commandLine("write_then_kill_self", {"before the end\n", std::to_string(SIGTERM)}),
         128 + SIGTERM, SIGTERM},
        {"ended by itself with a killed child's status",
         commandLine("sleep_then_write", {"0", "before the end\n", "137"}), 137, 0},
    };
    for (const ChildEndCase& c : cases) {
        SCOPED_TRACE(c.name);
        DirectRun run(c.line);

        EXPECT_EQ(run.runner.Run(nullptr, true), c.exitStatus);

        EXPECT_EQ(run.runner.ExitStatus, c.exitStatus);
        EXPECT_EQ(run.runner.End.ExitStatus, c.exitStatus);
        EXPECT_EQ(run.runner.End.TermSignal, c.termSignal);
        EXPECT_EQ(run.recorder.text, "before the end\n");
        EXPECT_EQ(run.recorder.endCalls(), 1);
    }
}

// Whether the child ended before the safety net ran out.
bool waitUntilEnded(TProcess& process) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (process.Running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return !process.Running();
}

// The handler holds its first chunk until the child has ended, so most of the output is still in the pipe
// then: all of it arrives after the end, before the end call. The output fits in a Linux pipe (64 KiB), so
// the child can end meanwhile.
TEST(ChildEndTest, OutputLeftInThePipeWhenTheChildEndsAllArrivesHoweverSlowTheHandler) {
    constexpr int32_t kCount = 60000;
    DirectRun run(commandLine("write_bytes", {std::to_string(kCount)}));
    bool first = true;
    bool endedDuringTheFirstChunk = false;
    run.runner.OnOutputChunk = [&, record = run.runner.OnOutputChunk](const char* chunk, int32_t count) {
        record(chunk, count);
        if (std::exchange(first, false))
            endedDuringTheFirstChunk = waitUntilEnded(*run.runner.Process);
    };

    run.runner.Run(nullptr, true);

    ASSERT_TRUE(endedDuringTheFirstChunk) << "the child could not end: its output does not fit in the pipe";
    EXPECT_EQ(run.runner.BytesRead, kCount);
    EXPECT_TRUE(run.recorder.text == patternBytes(0, kCount)) << "output lost";
    EXPECT_EQ(run.recorder.endCalls(), 1);
}

// The child has ended and its end been read when the process it left behind writes: within the short while
// the runner still listens, that output arrives too.
TEST(ChildEndTest, OutputOfALeftBehindProcessShortlyAfterTheEndArrives) {
    DirectRun run(commandLine("write_after_exit", {"last word\n"}));

    EXPECT_EQ(run.runner.Run(nullptr, true), 0);

    EXPECT_EQ(run.recorder.text, "last word\n");
    EXPECT_EQ(run.recorder.endCalls(), 1);
}

TEST(ChildEndTest, StatusThatCannotBeReadIsNeitherSuccessNorAnExitStatus) {
    const ChildStatusesCollectedElsewhere collectedElsewhere;
    DirectRun run(commandLine("sleep_then_write", {"0", "before the end\n", "0"}));

    EXPECT_NE(run.runner.Run(nullptr, true), 0);

    EXPECT_TRUE(run.runner.End.StatusUnreadable);
    EXPECT_FALSE(run.runner.End.Succeeded());
    EXPECT_EQ(run.runner.End.TermSignal, 0);
    EXPECT_EQ(run.recorder.text, "before the end\n");
    EXPECT_THAT(run.recorder.counts, testing::Contains(0).Times(1));
}

// A stopped tool and what it started: each stop asks harder once a grace has passed, until the whole process group
// has ended, and only then does the run end.
struct StopCase {
    const char* name;
    std::vector<std::string> arguments; // of run_until_stopped
    int32_t endingSignal;               // the one that ended the tool
    bool parentIgnoresInterrupt = false;
};

TEST(StoppedRunTest, EndsOnceTheToolsWholeGroupHasEndedAskingHarderAfterEachGrace) {
    const std::vector<StopCase> cases = {
        {"writing, interrupted", {"writes", "-", "-"}, SIGINT},
        {"waiting, interrupted", {"hangs", "-", "-"}, SIGINT},
        {"interrupted though this program ignores the interrupt", {"hangs", "-", "-"}, SIGINT, true},
        {"interrupted, its child terminated", {"hangs", "-", "2"}, SIGINT},
        {"terminated", {"writes", "2", "2"}, SIGTERM},
        {"killed", {"hangs", "2,15", "2,15"}, SIGKILL},
    };
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<SignalIgnored> interruptIgnored;
        if (c.parentIgnoresInterrupt)
            interruptIgnored.emplace(SIGINT);
        DirectRun run(commandLine("run_until_stopped", c.arguments));
        long tool = 0;
        long grandchild = 0;
        std::vector<long> runningAtTheEnd;
        run.runner.OnOutputChunk = [&, record = run.runner.OnOutputChunk](const char* chunk, int32_t count) {
            record(chunk, count);
            if (tool == 0 || grandchild == 0) {
                tool = idAfter(run.recorder.text, "tool");
                grandchild = idAfter(run.recorder.text, "grandchild");
                if (tool != 0 && grandchild != 0)
                    run.runner.RequestStop();
            }
            for (const long id : {tool, grandchild})
                if (count == 0 && id != 0 && processRuns(id))
                    runningAtTheEnd.push_back(id);
        };

        EXPECT_EQ(run.runner.Run(nullptr, true), 128 + c.endingSignal);

        EXPECT_TRUE(run.runner.End.Stopped);
        EXPECT_FALSE(run.runner.End.Succeeded());
        EXPECT_EQ(run.runner.End.TermSignal, c.endingSignal);
        ASSERT_NE(grandchild, 0) << run.recorder.text;
        EXPECT_THAT(runningAtTheEnd, testing::IsEmpty()) << "left running";
        EXPECT_EQ(run.recorder.endCalls(), 1);
        if (c.endingSignal == SIGINT) {
            EXPECT_THAT(run.recorder.text, testing::EndsWith("interrupted\n")) << "the tool's last words lost";
        }
        // Only what is left running: an id that has ended may already name another process.
        for (const long id : runningAtTheEnd)
            killProcess(id);
    }
}

// A run of run_until_stopped that asks the stop as soon as the tool has said who it is; the tool's process id.
long runStoppedOnceStarted(DirectRun& run) {
    long tool = 0;
    run.runner.OnOutputChunk = [&, record = run.runner.OnOutputChunk](const char* chunk, int32_t count) {
        record(chunk, count);
        if (tool == 0 && (tool = idAfter(run.recorder.text, "tool")) != 0)
            run.runner.RequestStop();
    };
    run.runner.Run(nullptr, true);
    return tool;
}

// A tool that a stop ends is not left running, however short the graces.
TEST(StoppedRunTest, ToolThatEndsIsNotLeftRunning) {
    const TStopStepsOverride shortGraces({std::chrono::milliseconds(50), {}});
    DirectRun run(commandLine("run_until_stopped", {"hangs", "2,15"}));

    const long tool = runStoppedOnceStarted(run);

    ASSERT_NE(tool, 0) << run.recorder.text;
    EXPECT_EQ(run.runner.End.TermSignal, SIGKILL);
    EXPECT_FALSE(run.runner.End.LeftRunning);
    EXPECT_EQ(run.runner.End.ProcessId, tool);
}

// Flashdock killed, or ended by Qt when its display goes away, skips its own clean-up: the tool it was running must
// not run on without it, holding the port. Here run_tool plays Flashdock.
TEST(ChildEndTest, ToolEndsWithTheProgramThatRanIt) {
    DirectRun run(commandLine("run_tool", {helperProgram("run_until_stopped"), "hangs"}));
    long tool = 0;
    run.runner.OnOutputChunk = [&, record = run.runner.OnOutputChunk](const char* chunk, int32_t count) {
        record(chunk, count);
        if (tool == 0 && (tool = idAfter(run.recorder.text, "tool")) != 0)
            killProcess(run.runner.Process->ProcessId());
    };

    run.runner.Run(nullptr, true);

    ASSERT_NE(tool, 0) << run.recorder.text;
    EXPECT_EQ(run.runner.End.TermSignal, SIGKILL) << "the program that ran the tool was not killed";
    const bool ended = processEndsWithin(tool, std::chrono::seconds(30));
    if (!ended)
        killProcess(tool);
    EXPECT_TRUE(ended) << "the tool outlived the program that ran it";
}

// Children that cannot be started; each run still ends through its one count-0 call.
class UnstartableChild : public testing::Test {
protected:
    TemporaryFolder folder;

    std::string fileWith(const std::string& name, const std::string& content, std::filesystem::perms perms) {
        const std::filesystem::path path = folder.path() / name;
        std::ofstream(path) << content;
        std::filesystem::permissions(path, perms);
        return path.string();
    }
};

TEST_F(UnstartableChild, EndsWithTheReasonThenOneEndCall) {
    using std::filesystem::perms;
    const std::vector<std::string> lines = {
        "",
        quoteArgument((folder.path() / "missing").string()),
        quoteArgument(fileWith("not-executable", "data", perms::owner_read | perms::owner_write)),
        quoteArgument(fileWith("not-a-program", "\x01\x02garbage", perms::owner_all)),
    };
    for (const std::string& line : lines)
        expectStartFailureThenOneEndCall(line);
}

TEST_F(UnstartableChild, WithoutWaitingRaisesTheReason) {
    DirectRun run(quoteArgument((folder.path() / "missing").string()));

    EXPECT_THROW(run.runner.Run(nullptr, false), EProcessStartError);
    EXPECT_TRUE(run.recorder.counts.empty());
}

// A bare program name is the file of that name in the start directory, never one found on PATH.
class ProgramLookup : public testing::Test {
protected:
    TemporaryFolder folder;
};

TEST_F(ProgramLookup, FindsABareNameInTheStartDirectory) {
    // A backslash is an ordinary character in a POSIX path and must reach the system unchanged.
    const std::filesystem::path startDirectory = folder.path() / "start\\dir";
    std::filesystem::create_directory(startDirectory);
    std::filesystem::copy_file(helperProgram("print_args"), startDirectory / "tool");
    DirectRun run(joinCommandLine("tool", {"found"}));
    run.runner.WorkingDirectory = startDirectory.string();

    EXPECT_EQ(run.runner.Run(nullptr, true), 0);

    EXPECT_EQ(run.recorder.text, "found\n");
}

TEST_F(ProgramLookup, IgnoresPath) {
    expectStartFailureThenOneEndCall(joinCommandLine("sh", {"-c", "echo shell"}), folder.path().string());
}

} // namespace
