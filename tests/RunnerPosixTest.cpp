// How the POSIX process layer starts a child and reads its end: what cannot be started, where a bare name is
// looked for, and a child that a signal ended or whose status is lost.
#include "platform/CommandLine.h"
#include "runner/ShellCommandRunner.h"
#include "tests/support/ChildSignals.h"
#include "tests/support/HelperPrograms.h"
#include "tests/support/RunRecorder.h"
#include "tests/support/TemporaryFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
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
        EXPECT_EQ(run.runner.TermSignal, c.termSignal);
        EXPECT_EQ(run.recorder.text, "before the end\n");
        EXPECT_EQ(run.recorder.endCalls(), 1);
    }
}

TEST(ChildEndTest, StatusThatCannotBeReadIsNeitherSuccessNorAnExitStatus) {
    const ChildStatusesCollectedElsewhere collectedElsewhere;
    DirectRun run(commandLine("sleep_then_write", {"0", "before the end\n", "0"}));

    EXPECT_EQ(run.runner.Run(nullptr, true), TShellCommandRunner::kStatusUnreadable);

    EXPECT_EQ(run.runner.TermSignal, 0);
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
