#include "console/StartReader.h"
#include "tests/support/Files.h"
#include "tests/support/NamedCase.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

using namespace std::chrono_literals;

const std::filesystem::path kBootMessages = std::filesystem::path(FLASHDOCK_TEST_DATA_DIR) / "boot-messages";

std::string bootMessage(const char* file) {
    const std::filesystem::path path = kBootMessages / file;
    if (!std::filesystem::exists(path))
        throw std::runtime_error("no file " + path.string());
    return fileContents(path);
}

// What a board printed, and what the reader makes of it: the first verdict that is clear while the bytes arrive
// with no pause between them, the one clear after a quiet, and what the whole output shows.
struct StartCase : NamedCase<StartCase> {
    const char* file;
    std::optional<StartVerdict> clearWhileArriving;
    std::optional<StartVerdict> clearAfterQuiet;
    StartVerdict verdict;
};

class StartShapesTest : public testing::TestWithParam<StartCase> {};

// The output as a port hands it over: whole, or cut anywhere, even inside a line break or a marker.
TEST_P(StartShapesTest, ReadsEachShapeWhateverTheChunks) {
    const StartCase& shape = GetParam();
    const std::string output = bootMessage(shape.file);
    for (const std::size_t chunkSize : {output.size(), std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
        SCOPED_TRACE("chunks of " + std::to_string(chunkSize));
        StartReader reader;
        std::optional<StartVerdict> firstClear;
        for (std::size_t at = 0; at < output.size(); at += chunkSize) {
            reader.add(std::string_view(output).substr(at, chunkSize), 0ms);
            if (!firstClear)
                firstClear = reader.clearVerdict(0ms);
        }
        EXPECT_EQ(firstClear, shape.clearWhileArriving);
        EXPECT_EQ(reader.clearVerdict(StartReader::kQuietAfterLoad), shape.clearAfterQuiet);
        EXPECT_EQ(reader.verdictSoFar(), shape.verdict);
    }
}

constexpr StartVerdict kStarted = StartVerdict::Started;
constexpr StartVerdict kDownloadMode = StartVerdict::DownloadMode;
constexpr StartVerdict kCannotRead = StartVerdict::CannotReadFirmware;
constexpr StartVerdict kCrashLoop = StartVerdict::CrashLoop;
constexpr StartVerdict kGpio15High = StartVerdict::Gpio15High;

INSTANTIATE_TEST_SUITE_P(
    BootMessages, StartShapesTest,
    testing::Values(
        // The load lines and the boot loader's are no firmware's: the start is clear after a quiet.
        StartCase{"Started", "started.txt", std::nullopt, kStarted, kStarted},
        StartCase{"StartedThenFirmwareLines", "started-then-firmware-lines.txt", kStarted, kStarted, kStarted},
        // The firmware's output at 115200 read at the ROM's 74880.
        StartCase{"StartedThenNoise", "started-then-noise.bin", kStarted, kStarted, kStarted},
        StartCase{"DownloadMode", "download-mode.txt", kDownloadMode, kDownloadMode, kDownloadMode},
        // "csum 0xef" is a load line; "csum err" on the next line decides.
        StartCase{"ChecksumError", "csum-err.txt", kCannotRead, kCannotRead, kCannotRead},
        // The ROM stops after its last word, with no line break.
        StartCase{"FlashReadError", "flash-read-err.txt", kCannotRead, kCannotRead, kCannotRead},
        StartCase{"WatchdogLoop", "watchdog-loop.txt", kCrashLoop, kCrashLoop, kCrashLoop},
        // The SDK's boot loader prints five lines of its own before the firmware crashes.
        StartCase{"FatalExceptionLoop", "fatal-exception-loop.txt", kCrashLoop, kCrashLoop, kCrashLoop},
        StartCase{"Gpio15High", "gpio15-high.txt", kGpio15High, kGpio15High, kGpio15High},
        StartCase{"Silent", "silent.bin", std::nullopt, std::nullopt, StartVerdict::Silent},
        // A wrong rate: the firmware's output read at the ROM's rate, and a whole start read at 115200.
        StartCase{"FirmwareAtAnotherRate", "noise-firmware-at-74880.bin", std::nullopt, std::nullopt,
                  StartVerdict::Unrecognised},
        StartCase{"StartAtAnotherRate", "noise-start-at-115200.bin", std::nullopt, std::nullopt,
                  StartVerdict::Unrecognised}),
    testing::PrintToStringParamName());

TEST(StartReaderTest, NoiseBeforeAStartChangesNothing) {
    const std::string noise = bootMessage("noise-firmware-at-74880.bin");
    for (const auto& [file, verdict] :
         {std::pair{"started.txt", kStarted}, std::pair{"download-mode.txt", kDownloadMode},
          std::pair{"csum-err.txt", kCannotRead}}) {
        SCOPED_TRACE(file);
        StartReader reader;
        reader.add(noise, 0ms);
        reader.add(bootMessage(file), 100ms);
        EXPECT_EQ(reader.clearVerdict(100ms + StartReader::kQuietAfterLoad), verdict);
    }
}

// Any byte, noise too, may be the start of a crash's report: the quiet begins again with it.
TEST(StartReaderTest, TheQuietAfterAStartCountsFromTheLastByte) {
    StartReader reader;
    reader.add(bootMessage("started.txt"), 0ms);
    reader.add("\xfc\x8e", 300ms);
    EXPECT_EQ(reader.clearVerdict(300ms + StartReader::kQuietAfterLoad - 1ms), std::nullopt);
    EXPECT_EQ(reader.clearVerdict(300ms + StartReader::kQuietAfterLoad), kStarted);
}

// A single crash decides nothing while listening, since a loop is only known by its second round; but a start
// that crashed is no start of the firmware when listening ends.
TEST(StartReaderTest, OneCrashAfterAStartIsACrashLoopWhenListeningEnds) {
    StartReader reader;
    reader.add(bootMessage("started.txt"), 0ms);
    reader.add("Fatal exception (28):\r\nepc1=0x40201a2c, epc2=0x00000000\r\n", 50ms);
    EXPECT_EQ(reader.clearVerdict(10s), std::nullopt);
    EXPECT_EQ(reader.verdictSoFar(), kCrashLoop);
}

// Said while listening goes on, as after the advice to press the reset button: the start that follows counts.
TEST(StartReaderTest, AStartAfterASilenceIsRead) {
    StartReader reader;
    EXPECT_EQ(reader.clearVerdict(3s), std::nullopt);
    EXPECT_EQ(reader.verdictSoFar(), StartVerdict::Silent);
    reader.add(bootMessage("started-then-firmware-lines.txt"), 5s);
    EXPECT_EQ(reader.clearVerdict(5s), kStarted);
}

// The verdict that decides stays, whatever follows: a board held in download mode and then reset into a loop
// was seen in download mode first.
TEST(StartReaderTest, TheFirstDecisionStays) {
    StartReader reader;
    reader.add(bootMessage("download-mode.txt"), 0ms);
    reader.add(bootMessage("watchdog-loop.txt"), 1s);
    EXPECT_EQ(reader.clearVerdict(1s), kDownloadMode);
    EXPECT_EQ(reader.verdictSoFar(), kDownloadMode);
}

} // namespace
