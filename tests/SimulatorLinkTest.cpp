// The simulated port's link, which carries rates up to its top rate: a faster run loses the chip as each real
// release loses it over a link that cannot carry the rate, right after the switch or half-way through.

#include "tests/support/NamedCase.h"
#include "tests/support/Pattern.h"
#include "tests/support/SimulatorRun.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using testing::ElementsAreArray;
using testing::HasSubstr;

class SimulatorLinkTest : public SimulatorFixture {
protected:
    std::vector<std::string> environmentWith(int style, const std::string& links) const {
        std::vector<std::string> variables = environment();
        variables.push_back("ESPTOOL_SIM_STYLE=" + std::to_string(style));
        variables.push_back("ESPTOOL_SIM_LINK=" + links);
        return variables;
    }

    fs::path firmware() const { return sandbox_ / "firmware.bin"; }
    fs::path backup() const { return sandbox_ / "backup.bin"; }

    // The window's arguments for a Flash or a Backup at `baud` on SIM0.
    std::vector<std::string> transferArguments(const std::string& command, const std::string& baud) const {
        if (command == "write_flash")
            return {"--baud",       baud,  "--port",       "SIM0", "write_flash", "--flash_mode",     "dio",
                    "--flash_size", "4MB", "--flash_freq", "keep", "0x0",         firmware().string()};
        return {"--baud", baud, "--port", "SIM0", "read_flash", "0x0", "0x100000", backup().string()};
    }

    ToolResult transfer(const std::string& command, const std::string& baud, int style,
                        const std::string& links) const {
        return run(transferArguments(command, baud), environmentWith(style, links));
    }
};

// The lines from the switch of rate to the end.
std::vector<std::string> linesFromTheSwitch(const std::string& output) {
    const std::vector<std::string> lines = linesOf(output);
    const auto change = std::find_if(lines.begin(), lines.end(),
                                     [](const std::string& line) { return line.rfind("Changing baud rate", 0) == 0; });
    return {change, lines.end()};
}

struct LostLink : NamedCase<LostLink> {
    int style;
    std::string command;
    int exitCode;
    // As the release printed them through a pipe (failures/*/baud_*.out), without the lines a network port adds.
    std::vector<std::string> lines;
};

class LostLinkTest : public SimulatorLinkTest, public testing::WithParamInterface<LostLink> {};

TEST_P(LostLinkTest, FailsAfterTheSwitchAsTheReleaseDoesAndWritesNothing) {
    const LostLink& lost = GetParam();
    writeFileContents(firmware(), patternBytes(3, 0x20000));
    writeFileContents(backup(), "old backup");

    const ToolResult result = transfer(lost.command, "921600", lost.style, "SIM0=230400");

    EXPECT_EQ(result.exitCode, lost.exitCode) << result.output;
    EXPECT_THAT(linesFromTheSwitch(result.output), ElementsAreArray(lost.lines)) << result.output;
    EXPECT_EQ(readBack(0, 0x20000), std::string(0x20000, '\xff'));
    EXPECT_EQ(fileContents(backup()), "old backup");
}

const std::vector<std::string> kRelease3Traceback = {
    "Traceback (most recent call last):", "  File \"esptool.py\", in read", "    return next(self._slip_reader)",
    "StopIteration"};
const char* const kRelease4Failure =
    "A fatal error occurred: Unable to verify flash chip connection (No serial data received.).";
const char* const kRelease5Failure =
    "A fatal error occurred: Unable to verify flash chip connection (No more data to read from the serial port. This "
    "can have many causes, for troubleshooting steps visit: "
    "https://docs.espressif.com/projects/esptool/en/latest/troubleshooting.html).";

std::vector<std::string> concatenated(std::vector<std::string> first, const std::vector<std::string>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

INSTANTIATE_TEST_SUITE_P(
    Releases, LostLinkTest,
    testing::Values(
        LostLink{"Release2Write",
                 2,
                 "write_flash",
                 2,
                 {"Changing baud rate to 921600", "Changed.", "Configuring flash size...", "",
                  "A fatal error occurred: Timed out waiting for packet header"}},
        LostLink{"Release2Read",
                 2,
                 "read_flash",
                 2,
                 {"Changing baud rate to 921600", "Changed.", "",
                  "A fatal error occurred: Timed out waiting for packet header"}},
        LostLink{"Release3Write", 3, "write_flash", 1,
                 concatenated({"Changing baud rate to 921600", "Changed.", "Configuring flash size..."},
                              kRelease3Traceback)},
        LostLink{"Release3Read", 3, "read_flash", 1,
                 concatenated({"Changing baud rate to 921600", "Changed."}, kRelease3Traceback)},
        LostLink{
            "Release4Write", 4, "write_flash", 2, {"Changing baud rate to 921600", "Changed.", "", kRelease4Failure}},
        LostLink{
            "Release4Read", 4, "read_flash", 2, {"Changing baud rate to 921600", "Changed.", "", kRelease4Failure}},
        LostLink{"Release5Write",
                 5,
                 "write_flash",
                 2,
                 {"Changing baud rate to 921600...", "Changed.", "", "", "Hard resetting via RTS pin...", "",
                  kRelease5Failure}},
        LostLink{"Release5Read",
                 5,
                 "read_flash",
                 2,
                 {"Changing baud rate to 921600...", "Changed.", "", "", "Hard resetting via RTS pin...", "",
                  kRelease5Failure}}),
    testing::PrintToStringParamName());

// The same link carries its top rate and every slower one. The stub switches to a rate above the connection's
// and says so, right after it has started.
TEST_F(SimulatorLinkTest, CarriesItsTopRateAndSlowerOnes) {
    writeFileContents(firmware(), patternBytes(5, 0x8000));
    for (const int style : {2, 3, 4, 5}) {
        SCOPED_TRACE(style);

        const ToolResult atTop = transfer("write_flash", "230400", style, "SIM0=230400");
        EXPECT_EQ(atTop.exitCode, 0) << atTop.output;
        const std::vector<std::string> lines = linesOf(atTop.output);
        const auto change = std::find(lines.begin(), lines.end(), "Changed.");
        ASSERT_GE(change - lines.begin(), 2) << atTop.output;
        EXPECT_THAT(std::vector<std::string>(change - 2, change + 1),
                    testing::ElementsAre(
                        style == 5 ? "Stub flasher running." : "Stub running...",
                        style == 5 ? "Changing baud rate to 230400..." : "Changing baud rate to 230400", "Changed."));
        EXPECT_EQ(readBack(0, 0x8000), patternBytes(5, 0x8000));

        const ToolResult atConnectionRate = transfer("read_flash", "115200", style, "SIM0=230400");
        EXPECT_EQ(atConnectionRate.exitCode, 0) << atConnectionRate.output;
        EXPECT_THAT(atConnectionRate.output, testing::Not(HasSubstr("Changed.")));
    }
}

struct HalfWayLoss : NamedCase<HalfWayLoss> {
    int style;
    int exitCode;
    std::string lastLine;
};

class HalfWayTest : public SimulatorLinkTest, public testing::WithParamInterface<HalfWayLoss> {};

// A link that carries the rate only mostly: the backup reads half the flash, then the chip is lost as right after
// the switch, in the words of a transfer under way; the file stays as it was.
TEST_P(HalfWayTest, BackupFailsHalfWayAndLeavesTheFileAsItWas) {
    writeFileContents(backup(), "old backup");

    const ToolResult result = transfer("read_flash", "921600", GetParam().style, "SIM0=230400,half-way");

    EXPECT_EQ(result.exitCode, GetParam().exitCode) << result.output;
    EXPECT_EQ(linesOf(result.output).back(), GetParam().lastLine);
    EXPECT_THAT(result.output, HasSubstr(GetParam().style == 5 ? " 50.0% 524288/1048576 bytes" : "524288 (50 %)"));
    EXPECT_THAT(result.output, testing::Not(HasSubstr("(51 %)")));
    EXPECT_EQ(fileContents(backup()), "old backup");
}

INSTANTIATE_TEST_SUITE_P(
    Releases, HalfWayTest,
    testing::Values(HalfWayLoss{"Release2", 2, 2, "A fatal error occurred: Timed out waiting for packet header"},
                    HalfWayLoss{"Release3", 3, 1, "StopIteration"},
                    HalfWayLoss{"Release4", 4, 2, "A fatal error occurred: No serial data received."},
                    HalfWayLoss{"Release5", 5, 2,
                                "A fatal error occurred: No more data to read from the serial port. This can have "
                                "many causes, for troubleshooting steps visit: "
                                "https://docs.espressif.com/projects/esptool/en/latest/troubleshooting.html"}),
    testing::PrintToStringParamName());

// A flash cut half-way leaves the chip with the first half of the image, as a real one would be left.
TEST_F(SimulatorLinkTest, FlashCutHalfWayLeavesTheFirstHalfWritten) {
    const std::string image = patternBytes(7, 0x20000);
    writeFileContents(firmware(), image);

    EXPECT_EQ(transfer("write_flash", "460800", 4, "SIM0=230400,half-way").exitCode, 2);

    EXPECT_EQ(readBack(0, 0x20000), image.substr(0, 0x10000) + std::string(0x10000, '\xff'));
}

// plug gives the port its link, a plug without --link one that carries every rate; ESPTOOL_SIM_LINK comes first.
TEST_F(SimulatorLinkTest, PlugGivesThePortItsLinkAndTheEnvironmentComesFirst) {
    writeFileContents(firmware(), patternBytes(9, 0x4000));
    EXPECT_EQ(runExpectingSuccess({"plug", "SIM0", "--link", "230400"}).output,
              "SIM0 plugged in, its link carrying at most 230400 baud\n");
    EXPECT_EQ(fileContents(chips_ / "ports" / "SIM0"), "230400");
    EXPECT_EQ(transfer("write_flash", "460800", 2, "").exitCode, 2);
    EXPECT_EQ(transfer("write_flash", "460800", 2, "SIM1=115200;SIM0=921600").exitCode, 0);

    EXPECT_EQ(runExpectingSuccess({"plug", "SIM0"}).output, "SIM0 plugged in\n");
    EXPECT_EQ(fileContents(chips_ / "ports" / "SIM0"), "");
    EXPECT_EQ(transfer("write_flash", "921600", 2, "").exitCode, 0);
    EXPECT_EQ(transfer("write_flash", "460800", 2, "SIM0=230400").exitCode, 2);
}

// A link that is none ends the run before it says anything else, whoever gave it.
TEST_F(SimulatorLinkTest, LinkThatIsNoneIsAFatalErrorBeforeAnything) {
    for (const std::string link : {"fast", "9600", "230400,sometimes", "230400,"}) {
        SCOPED_TRACE(link);
        const ToolResult result = transfer("read_flash", "115200", 2, "SIM0=" + link);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_THAT(linesOf(result.output),
                    testing::ElementsAre("A fatal error occurred: ESPTOOL_SIM_LINK: '" + link +
                                         "' is no link: expected RATE or RATE,half-way, the rate 115200 or more"));
    }
}

} // namespace
