// How the POSIX process layer starts a child and reads its end: what cannot be started, where a bare name is
// looked for, a child that a signal ended or whose status is lost, and a process it left behind.
#include "platform/CommandLine.h"
#include "runner/ShellCommandRunner.h"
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
