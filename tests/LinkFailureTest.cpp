// Whether a Flash or a Backup falls back to a slower rate: only when its run failed as it fails over a link that
// cannot carry the rate, read from the run's end and output as each real release printed them.

#include "console/LinkFailure.h"
#include "console/ToolOutput.h"
#include "runner/ShellCommandRunner.h"
#include "tests/support/Transcripts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TRunEnd exitedWith(int32_t status) {
    TRunEnd end;
    end.ExitStatus = status;
    return end;
}

// The output as the runner hands it over, in chunks of the runner's size.
RunOutput outputOf(const std::string& bytes) {
    RunOutput output(true);
    for (const std::string& chunk : cutIntoChunks(bytes, 4096))
        output.add(QByteArray::fromStdString(chunk));
    output.finish();
    return output;
}

bool linkLost(const std::string& bytes, const TRunEnd& end) {
    return linkLostTheRate(end, outputOf(bytes));
}

struct RecordedRun {
    std::string command; // the transcript's name in failures/
    bool linkLost;
};

// Releases 2 and 3 do not lock the port, so no other esptool can find it busy.
const std::vector<RecordedRun> kRecordedRuns = {{"baud_write", true}, {"baud_read", true},     {"baud_ok_write", false},
                                                {"no_chip", false},   {"port_missing", false}, {"permission", false},
                                                {"size_MB", false},   {"busy", false}};

bool recorded(const std::string& release, const std::string& command) {
    return command != "busy" || (release != "v2.1" && release != "v3.3.3");
}

TEST(LinkFailureTest, EachReleasesRateTheLinkCannotCarryAndNoOtherFailureOrSuccessFallsBack) {
    for (const std::string& release : kReleases) {
        for (const RecordedRun& run : kRecordedRuns) {
            if (!recorded(release, run.command))
                continue;
            SCOPED_TRACE(release + '/' + run.command);
            const TRunEnd end = exitedWith(recordedExitStatus(release, run.command));
            EXPECT_EQ(linkLost(failureTranscript(release, run.command), end), run.linkLost);
        }
        for (const char* command : {"write_flash", "read_flash", "erase_flash", "read_mac"}) {
            SCOPED_TRACE(release + '/' + command);
            EXPECT_FALSE(linkLost(transcript(release + '/' + command + ".out"), exitedWith(0)));
        }
    }
}

// The same words, but the run was stopped, ended well, or never started: only a failed run falls back.
TEST(LinkFailureTest, OnlyAFailedRunFallsBack) {
    const std::string lost = failureTranscript("v4.12.0", "baud_write");
    TRunEnd stopped = exitedWith(130);
    stopped.Stopped = true;
    TRunEnd notStarted;
    notStarted.StartError = "No such file or directory";

    EXPECT_TRUE(linkLost(lost, exitedWith(2)));
    EXPECT_FALSE(linkLost(lost, stopped));
    EXPECT_FALSE(linkLost(lost, exitedWith(0)));
    EXPECT_FALSE(linkLost(lost, notStarted));
}

struct OutputCase {
    const char* name;
    std::string output;
    bool linkLost;
};

const std::string kSwitched = "Stub running...\nChanging baud rate to 921600\nChanged.\n";

// The chip lost later than right after the switch, and words of other failures after it.
TEST(LinkFailureTest, ReadsWhatFollowsTheSwitchOfRate) {
    const std::string flood = std::string("\rWriting at 0x00004000... (45 %)").append(4000, ' ') + '\n';
    const std::vector<OutputCase> cases = {
        {"lost half-way through a write, release 2",
         kSwitched + "Flash params: mode dio\n\rWriting at 0x00004000... (28 %)\nA fatal error occurred: Timed out "
                     "waiting for packet header\n",
         true},
        {"lost half-way through a read, release 4",
         kSwitched + "524288 (50 %)\nA fatal error occurred: No serial data "
                     "received.\n",
         true},
        {"lost after more output than the window keeps the end of",
         kSwitched + flood + flood + flood + "\nA fatal error occurred: No more data to read from the serial port.\n",
         true},
        {"garbled bytes at a rate the link carries only mostly",
         kSwitched + "A fatal error occurred: Invalid head of packet (0x0A): Possible serial noise or corruption.\n",
         true},
        {"a packet cut short",
         kSwitched + "A fatal error occurred: Packet content transfer stopped (received 8 bytes)\n", true},
        {"an image refused after the switch",
         kSwitched + "A fatal error occurred: 'app.bin' (5000000 bytes) at 0x00000000 does not fit in 4MB of flash\n",
         false},
        {"a timeout before the switch, another failure after it",
         "A fatal error occurred: Timed out waiting for packet header\nChanged.\nA fatal error occurred: cannot read "
         "app.bin\n",
         false},
        {"no switch at all: the rate of the connection",
         "Stub running...\n\nA fatal error occurred: Timed out waiting for packet header\n", false},
        {"\"Changed.\" inside a line",
         "Flash params Changed.\nA fatal error occurred: Timed out waiting for packet "
         "header\n",
         false},
    };
    for (const OutputCase& c : cases)
        EXPECT_EQ(linkLost(c.output, exitedWith(2)), c.linkLost) << c.name;
}

} // namespace
