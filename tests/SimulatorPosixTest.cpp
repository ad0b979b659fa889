// The simulated flashing tool stopped by signals and held to the limits of a POSIX system.

#include "tests/support/SimulatorRun.h"

#include <gmock/gmock.h>

#include <set>
#include <string>

#include <linux/capability.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class SimulatorPosixTest : public SimulatorFixture {};

TEST_F(StoppedBackupTest, StoppedBySignalsLeavesTheTargetAsItWas) {
    expectEachStopLeavesTheTargetAsItWas({
        {"terminated", [](SimulatorProcess& run) { run.stop(SIGTERM); }, true},
        {"interrupted", [](SimulatorProcess& run) { run.stop(SIGINT); }, true},
        {"hung up", [](SimulatorProcess& run) { run.stop(SIGHUP); }, true},
    });
}

// Root writes into any folder; without the right to override file permissions it is held to them as well.
void holdToFilePermissions() {
    prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
}

bool canBeHeldToFilePermissions() {
    if (geteuid() != 0)
        return true;
    const pid_t child = fork();
    if (child == 0)
        _exit(prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0) == 0 ? 0 : 1);
    int status = 1;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(SimulatorPosixTest, BackupIntoAnUnwritableFolderFailsAndLeavesNoFile) {
    if (!canBeHeldToFilePermissions())
        GTEST_SKIP() << "running as root without the right to drop capabilities";
    const fs::path folder = sandbox_ / "read-only";
    fs::create_directory(folder);
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    runExpectingSuccess({"--port", "SIM0", "read_mac"});

    const fs::path backup = folder / "backup.bin";
    Launch launch{environment()};
    launch.prepareChild = holdToFilePermissions;
    const ToolResult result =
        SimulatorProcess({"--port", "SIM0", "read_flash", "0x0", "0x1000", backup.string()}, launch).finish();
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.output.find("A fatal error occurred: cannot write " + backup.string() + ": Permission denied"),
              std::string::npos)
        << result.output;
    EXPECT_TRUE(fs::is_empty(folder));
    fs::permissions(folder, fs::perms::owner_all);
}

// A file with write permission, but for its owner alone, who is someone else: the system refuses it, as the real
// tool learns when it opens the file.
TEST_F(SimulatorPosixTest, BackupOverAnotherUsersFileFailsAfterTheReadAndLeavesItUntouched) {
    if (geteuid() != 0 || !canBeHeldToFilePermissions())
        GTEST_SKIP() << "needs root, to give the file away, and the right to drop capabilities";
    constexpr uid_t kNobody = 65534;
    const fs::path backup = sandbox_ / "theirs.bin";
    writeFileContents(backup, "their backup");
    ASSERT_EQ(chown(backup.c_str(), kNobody, kNobody), 0);
    fs::permissions(backup,
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    runExpectingSuccess({"--port", "SIM0", "read_mac"});
    const std::set<fs::path> before = everythingUnder(sandbox_);

    Launch launch{environment()};
    launch.prepareChild = holdToFilePermissions;
    const ToolResult result =
        SimulatorProcess({"--port", "SIM0", "read_flash", "0x0", "0x1000", backup.string()}, launch).finish();

    EXPECT_EQ(result.exitCode, 1);
    EXPECT_THAT(linesOf(result.output),
                testing::Contains("PermissionError: [Errno 13] Permission denied: '" + backup.string() + "'"));
    EXPECT_TRUE(fileContents(backup) == "their backup") << "replaced";
    EXPECT_EQ(everythingUnder(sandbox_), before);
}

// As on a full disk: no file may grow past 1 MiB, so the new chip's flash cannot be written.
void limitFileSizes() {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{0x100000, 0x100000};
    setrlimit(RLIMIT_FSIZE, &limit);
}

TEST_F(SimulatorPosixTest, NewChipThatCannotBeWrittenLeavesNothingBehind) {
    Launch launch{environment()};
    launch.prepareChild = limitFileSizes;
    const ToolResult result = SimulatorProcess({"--port", "SIM0", "read_mac"}, launch).finish();
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.output.find("A fatal error occurred: cannot write "), std::string::npos) << result.output;
    EXPECT_FALSE(fs::exists(chips_ / "port-SIM0"));
    EXPECT_FALSE(fs::exists(chips_ / "port-SIM0.new"));

    runExpectingSuccess({"--port", "SIM0", "read_mac"});
    EXPECT_EQ(fs::file_size(chips_ / "port-SIM0" / "flash.bin"), kFlashBytes);
}

} // namespace
