#include "platform/PortHolder.h"
#include "tests/support/NamedCase.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// A recorded process folder: minicom (4120) and screen (4300) hold /dev/ttyUSB0, bash (377) held it before it
// was unplugged ("(deleted)"), "python3 monitor" (5012) holds /dev/ttyACM0, 7000 has ended but left its open
// files behind, and "self" and "sys" are no processes.
const std::string kRecordedProcesses = FLASHDOCK_TEST_DATA_DIR "/processes";

struct HolderCase : NamedCase<HolderCase> {
    std::string device;
    std::optional<std::string> program; // nothing: no holder
    long pid;
};

class RecordedPortHolderTest : public testing::TestWithParam<HolderCase> {};

TEST_P(RecordedPortHolderTest, NamesTheFirstProcessHoldingTheDevice) {
    const std::optional<PortHolder> holder = findPortHolder(GetParam().device, kRecordedProcesses);

    ASSERT_EQ(holder.has_value(), GetParam().program.has_value());
    if (holder) {
        EXPECT_EQ(holder->name, *GetParam().program);
        EXPECT_EQ(holder->pid, GetParam().pid);
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, RecordedPortHolderTest,
                         testing::Values(HolderCase{"LowestNumberOfTwoHolders", "/dev/ttyUSB0", "minicom", 4120},
                                         HolderCase{"NameWithABlank", "/dev/ttyACM0", "python3 monitor", 5012},
                                         HolderCase{"NobodyHoldsIt", "/dev/ttyUSB1", std::nullopt, 0},
                                         HolderCase{"HolderThatHasEnded", "/dev/ttyS0", std::nullopt, 0},
                                         HolderCase{"NameThatIsNoDeviceFile", "SIM0", std::nullopt, 0},
                                         HolderCase{"NoPortAtAll", "", std::nullopt, 0}),
                         testing::PrintToStringParamName());

TEST(PortHolderTest, FolderWithoutProcessesNamesNobody) {
    EXPECT_FALSE(findPortHolder("/dev/ttyUSB0", kRecordedProcesses + "/missing"));
}

TEST(PortHolderTest, FindsThisProcessHoldingAPseudoTerminal) {
    const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    ASSERT_EQ(::grantpt(terminal), 0);
    ASSERT_EQ(::unlockpt(terminal), 0);
    const std::string device = ::ptsname(terminal);
    const int port = ::open(device.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(port, 0);

    const std::optional<PortHolder> holder = findPortHolder(device);

    ::close(port);
    ::close(terminal);
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->pid, ::getpid());
    std::ifstream comm("/proc/self/comm");
    std::string ownName;
    std::getline(comm, ownName);
    EXPECT_EQ(holder->name, ownName);
}

// A serial device is often reached through a link, such as /dev/serial/by-id/usb-...; the holder opened the file
// behind it.
TEST(PortHolderTest, FindsAChildHoldingTheFileBehindALink) {
    TemporaryFolder folder;
    const std::string file = (folder.path() / "ttyFAKE0").string();
    std::ofstream(file).put('\n');
    const std::string link = (folder.path() / "usb-Fake_Serial-if00-port0").string();
    ASSERT_EQ(::symlink(file.c_str(), link.c_str()), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, file.c_str(), O_RDONLY, 0);
    pid_t child = 0;
    char sleepProgram[] = "sleep";
    char duration[] = "60";
    char* arguments[] = {sleepProgram, duration, nullptr};
    ASSERT_EQ(::posix_spawnp(&child, "sleep", &actions, nullptr, arguments, environ), 0);
    posix_spawn_file_actions_destroy(&actions);

    // The spawn returns once the child runs the program, with the file open.
    const std::optional<PortHolder> holder = findPortHolder(link);

    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->pid, child);
    EXPECT_EQ(holder->name, "sleep");
}

} // namespace
