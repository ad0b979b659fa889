// The simulated board behind a pseudo-terminal: opened as a serial device, as Flashdock opens it, while the tool
// runs on its port, at the rate a program sets on it; its start read as Flashdock reads it.

#include "console/StartReader.h"
#include "tests/support/NamedCase.h"
#include "tests/support/RunningBoard.h"
#include "tests/support/SerialRate.h"
#include "tests/support/SimulatorRun.h"

#include <gmock/gmock.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>

namespace fs = std::filesystem;

namespace {

using testing::HasSubstr;
using testing::Not;
using namespace std::chrono_literals;

// The rates a real board prints at: its boot ROM's and its firmware's.
constexpr std::uint32_t kRomRate = 74880;
constexpr std::uint32_t kFirmwareRate = 115200;

const fs::path kBootMessages = fs::path(FLASHDOCK_TEST_DATA_DIR) / "boot-messages";

// Far above the board's own pace: a start comes within its round of 20 ms, a firmware line each second.
constexpr auto kListeningLimit = 20s;
constexpr int kPollMilliseconds = 50;

// The board's device opened as Qt's serial port opens it: raw, without discarding what waits in it, and set to
// `rate` right after.
class SerialDevice {
public:
    SerialDevice(const fs::path& device, std::uint32_t rate)
        : descriptor_(::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)) {
        termios settings{};
        if (descriptor_ >= 0 && ::tcgetattr(descriptor_, &settings) == 0) {
            ::cfmakeraw(&settings);
            rateSet_ = ::tcsetattr(descriptor_, TCSANOW, &settings) == 0 && setSerialRate(descriptor_, rate);
        }
    }
    ~SerialDevice() {
        if (descriptor_ >= 0)
            ::close(descriptor_);
    }
    SerialDevice(const SerialDevice&) = delete;
    SerialDevice& operator=(const SerialDevice&) = delete;

    bool isOpen() const { return descriptor_ >= 0 && rateSet_; }

    // Reads for a while at most; an empty chunk when nothing came.
    std::string readSome() const {
        pollfd polled{descriptor_, POLLIN, 0};
        if (::poll(&polled, 1, kPollMilliseconds) <= 0)
            return "";
        char buffer[512];
        const ssize_t count = ::read(descriptor_, buffer, sizeof buffer);
        return count > 0 ? std::string(buffer, static_cast<std::size_t>(count)) : "";
    }

private:
    int descriptor_;
    bool rateSet_ = false;
};

struct HeardStart {
    std::optional<StartVerdict> verdict;
    std::string output;
};

// What the device gives until the start's verdict is clear, as the start check listens.
HeardStart listenForStart(const SerialDevice& device) {
    const auto begin = std::chrono::steady_clock::now();
    StartReader reader;
    HeardStart heard;
    while (!heard.verdict && std::chrono::steady_clock::now() - begin < kListeningLimit) {
        const std::string chunk = device.readSome();
        const auto now = std::chrono::duration_cast<StartReader::Time>(std::chrono::steady_clock::now() - begin);
        reader.add(chunk, now);
        heard.output += chunk;
        heard.verdict = reader.clearVerdict(now);
    }
    return heard;
}

// Reads on until `done` says the output is, for a while at most.
template <typename Done> void readUntil(const SerialDevice& device, std::string& output, Done done) {
    const auto begin = std::chrono::steady_clock::now();
    while (!done(output) && std::chrono::steady_clock::now() - begin < kListeningLimit)
        output += device.readSome();
}

// Enough once the output holds `text`.
auto holding(const std::string& text) {
    return [text](const std::string& read) { return read.find(text) != std::string::npos; };
}

// The share of bytes that no text line holds, which a wrong rate makes of many: control bytes other than line
// ends and tabs, and those of 0x80 and above.
double shareOfNonText(const std::string& bytes) {
    const auto nonText = std::count_if(bytes.begin(), bytes.end(), [](char byte) {
        const auto value = static_cast<unsigned char>(byte);
        return value >= 0x80 || (value < 0x20 && value != '\r' && value != '\n' && value != '\t');
    });
    return bytes.empty() ? 0.0 : static_cast<double>(nonText) / static_cast<double>(bytes.size());
}

std::string bootMessage(const std::string& file) {
    return fileContents(kBootMessages / file);
}

class SimulatorBoardTest : public SimulatorFixture {
protected:
    RunningBoard board(std::vector<std::string> options = {}) const {
        options.insert(options.begin(), {"board", kPort});
        return RunningBoard(options, environment());
    }

    fs::path device() const { return chips_ / "ports" / kPort; }

    // An image whose header asks for qio, as many builds do.
    fs::path qioImage() const { return image("app.bin", std::string("\xE9\x01\x00\x40", 4) + "firmware"); }

    // What a program that opens the device after a flash of an image whose firmware starts, and sets `rate` right
    // after, as Flashdock does, reads until `done` says it has enough.
    template <typename Done>
    std::string readAfterAFlash(const std::vector<std::string>& boardOptions, std::uint32_t rate, Done done) const {
        const RunningBoard running = board(boardOptions);
        runExpectingSuccess({"--port", kPort, "write_flash", "--flash_mode", "dio", "0x0", qioImage().string()});
        const SerialDevice serial(device(), rate);
        if (!serial.isOpen()) {
            ADD_FAILURE() << "cannot open " << device() << " at " << rate;
            return "";
        }
        std::string output;
        readUntil(serial, output, done);
        return output;
    }

    const std::string kPort = "BOARD1";
};

struct BoardCase : NamedCase<BoardCase> {
    std::vector<std::string> boardOptions;
    std::vector<std::string> run; // after --port; none: the board's own start, as at power-on
    StartVerdict verdict;
    std::string printed;
};

class BoardStartTest : public SimulatorBoardTest, public testing::WithParamInterface<BoardCase> {};

// A run on the board's port resets it at its end, as the real tool's hard reset does; the device, opened after the
// run as Flashdock opens it, gives that start.
TEST_P(BoardStartTest, PrintsTheStartOfWhatTheRunLeftOnTheChip) {
    const BoardCase& shape = GetParam();
    const RunningBoard running = board(shape.boardOptions);
    if (!shape.run.empty()) {
        std::vector<std::string> arguments{"--port", kPort};
        arguments.insert(arguments.end(), shape.run.begin(), shape.run.end());
        if (arguments.back() == "IMAGE")
            arguments.back() = qioImage().string();
        runExpectingSuccess(arguments);
    }
    const SerialDevice serial(device(), kRomRate);
    ASSERT_TRUE(serial.isOpen()) << device();

    const HeardStart heard = listenForStart(serial);

    EXPECT_EQ(heard.verdict, shape.verdict) << heard.output;
    EXPECT_THAT(heard.output, HasSubstr(shape.printed));
    EXPECT_THAT(heard.output, HasSubstr(shape.run.empty() ? "rst cause:1," : "rst cause:2,"));
}

const std::vector<std::string> kFlashInDio = {"write_flash", "--flash_mode", "dio", "0x0", "IMAGE"};
const std::vector<std::string> kFlashInQio = {"write_flash", "--flash_mode", "qio", "0x0", "IMAGE"};
// The mode the image's header holds: qio.
const std::vector<std::string> kFlashKeepingItsMode = {"write_flash", "0x0", "IMAGE"};

INSTANTIATE_TEST_SUITE_P(
    Shapes, BoardStartTest,
    testing::Values(
        BoardCase{"NewChipAtPowerOn", {}, {}, StartVerdict::CannotReadFirmware, "\r\nets_main.c"},
        BoardCase{"Flashed", {}, kFlashInDio, StartVerdict::Started, "\r\n~ld\r\n"},
        BoardCase{"FlashedInDioOntoDioOnly", {"--dio-only"}, kFlashInDio, StartVerdict::Started, "\r\n~ld\r\n"},
        BoardCase{"FlashedInQioOntoDioOnly",
                  {"--dio-only"},
                  kFlashInQio,
                  StartVerdict::CannotReadFirmware,
                  "\r\ncsum err\r\n"},
        BoardCase{"QioHeaderKeptOntoDioOnly",
                  {"--dio-only"},
                  kFlashKeepingItsMode,
                  StartVerdict::CannotReadFirmware,
                  "\r\ncsum err\r\n"},
        BoardCase{"BootButtonHeld", {"--hold-boot"}, kFlashInDio, StartVerdict::DownloadMode, "boot mode:(1,"},
        BoardCase{"Erased", {}, {"erase_flash"}, StartVerdict::CannotReadFirmware, "\r\nets_main.c"},
        BoardCase{"CrashingFirmware", {"--crash"}, kFlashInDio, StartVerdict::CrashLoop, "Fatal exception (28):"}),
    testing::PrintToStringParamName());

// Read at the firmware's rate, as a serial monitor usually is, the firmware's lines come clear, and the start at the
// ROM's rate before them as noise.
TEST_F(SimulatorBoardTest, FirmwarePrintsOnceASecondWhileListenedTo) {
    const std::string output = readAfterAFlash({}, kFirmwareRate, holding("running for 2 s\r\n"));

    const std::size_t firstLine = output.find("esptool-sim firmware: running for 1 s\r\n"
                                              "esptool-sim firmware: running for 2 s\r\n");
    ASSERT_NE(firstLine, std::string::npos) << output;
    const std::string start = output.substr(0, firstLine);
    EXPECT_THAT(start, Not(HasSubstr("ets Jan")));
    EXPECT_GT(shareOfNonText(start), 0.5) << start;
}

// Read at the ROM's rate, the start comes clear, and the firmware's lines at their own rate as noise.
TEST_F(SimulatorBoardTest, AtTheRomsRateTheFirmwaresLinesAreNoise) {
    const std::string startEnd = "~ld\r\n";
    // A line of 39 bytes at 115200 gives a reader at 74880 about 25.
    const std::string output = readAfterAFlash({}, kRomRate, [&](const std::string& read) {
        const std::size_t end = read.find(startEnd);
        return end != std::string::npos && read.size() >= end + startEnd.size() + 20;
    });

    const std::size_t startSize = output.find(startEnd) + startEnd.size();
    EXPECT_THAT(output.substr(0, startSize), testing::StartsWith("\r\n ets Jan  8 2013,rst cause:2, boot mode:(3,6)"));
    const std::string firmware = output.substr(startSize);
    EXPECT_THAT(firmware, Not(HasSubstr("running")));
    EXPECT_GT(shareOfNonText(firmware), 0.3) << firmware;
}

struct StartFileCase : NamedCase<StartFileCase> {
    std::string file; // in the boot messages' folder: replayed, and then what a program at `rate` reads of it
    std::uint32_t rate;
    std::string heard;
};

class StartFileTest : public SimulatorBoardTest, public testing::WithParamInterface<StartFileCase> {};

// A recorded start replayed at the reset that ends a flash, at the ROM's rate, instead of the start the board
// would give (here the download mode's line alone): a program that opens the device after the run and sets its
// rate right after, as Flashdock does, reads it as a UART at that rate would.
TEST_P(StartFileTest, ReplaysTheFileAtTheRomsRate) {
    const StartFileCase& replay = GetParam();
    const std::string expected = bootMessage(replay.heard);

    const std::string output =
        readAfterAFlash({"--hold-boot", "--start-file", (kBootMessages / replay.file).string()}, replay.rate,
                        [&](const std::string& read) { return read.size() >= expected.size(); });

    EXPECT_EQ(output, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rates, StartFileTest,
    testing::Values(
        // A loop that the file holds is replayed as it is, once.
        StartFileCase{"AtTheRomsRate", "fatal-exception-loop.txt", kRomRate, "fatal-exception-loop.txt"},
        // A CP2102 adapter's nearest rate to 74880, 2.6 % off, which still samples each bit in the bit.
        StartFileCase{"AtACp2102sRate", "started.txt", 76800, "started.txt"},
        StartFileCase{"AtTheFirmwaresRate", "started.txt", kFirmwareRate, "noise-start-at-115200.bin"}),
    testing::PrintToStringParamName());

// A serial monitor left open, as a user leaves one: it reads the board's start at power-on, then that of the reset
// at the run's end, and loses nothing between.
TEST_F(SimulatorBoardTest, AProgramListeningAcrossAResetReadsBothStarts) {
    const RunningBoard running = board();
    const SerialDevice serial(device(), kRomRate);
    runExpectingSuccess({"--port", kPort, "write_flash", "--flash_mode", "dio", "0x0", qioImage().string()});

    std::string output;
    readUntil(serial, output, holding("~ld\r\n"));

    EXPECT_THAT(output, testing::StartsWith("\r\n ets Jan  8 2013,rst cause:1, boot mode:(3,6)\r\n\r\nets_main.c \r\n"
                                            "\r\n ets Jan  8 2013,rst cause:2, boot mode:(3,6)\r\n\r\nload "));
}

// Flashdock lists the port by the link's name and opens it through the link; the chip's card says at which rates
// the board prints. Stopped, the board unplugs its port and its card goes.
TEST_F(SimulatorBoardTest, PlugsItsDeviceInUntilItIsStopped) {
    RunningBoard running = board();
    ASSERT_TRUE(fs::is_symlink(device()));
    EXPECT_TRUE(fs::is_character_file(device()));
    const fs::path card = chips_ / ("port-" + kPort) / "board.txt";
    EXPECT_THAT(fileContents(card), HasSubstr("\nrom_baud=74880\nfirmware_baud=115200\n"));

    const ToolResult result = running.stop(SIGTERM);

    EXPECT_EQ(result.exitCode, 0) << result.output << result.errors;
    EXPECT_FALSE(fs::exists(fs::symlink_status(device())));
    EXPECT_FALSE(fs::exists(card));
}

// The board's port is a link to its device, which carries any rate and holds what the board prints: a fast run
// reads no rate from it. A port plugged in over it with a link of its own takes its place, and stays when the
// board stops.
TEST_F(SimulatorBoardTest, ItsPortCarriesEveryRateUntilAPortIsPluggedInOverIt) {
    RunningBoard running = board();
    runExpectingSuccess({"--baud", "921600", "--port", kPort, "write_flash", "0x0", qioImage().string()});

    runExpectingSuccess({"plug", kPort, "--link", "230400"});
    EXPECT_EQ(run({"--baud", "921600", "--port", kPort, "write_flash", "0x0", qioImage().string()}).exitCode, 2);
    running.stop(SIGTERM);

    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(device())));
    EXPECT_EQ(fileContents(device()), "230400");
}

TEST_F(SimulatorBoardTest, ASecondBoardOnThePortIsRefused) {
    const RunningBoard running = board();

    const ToolResult second = run({"board", kPort});

    EXPECT_EQ(second.exitCode, 2);
    EXPECT_EQ(second.output, "A fatal error occurred: another simulated board runs on this port\n");
    EXPECT_TRUE(fs::is_character_file(device())) << "the running board's port is unplugged";
}

struct BadBoard : NamedCase<BadBoard> {
    std::vector<std::string> arguments;
    std::string error;
};

class BadBoardTest : public SimulatorBoardTest, public testing::WithParamInterface<BadBoard> {};

TEST_P(BadBoardTest, IsAUsageErrorThatPlugsNothing) {
    const ToolResult result = run(GetParam().arguments);

    EXPECT_EQ(result.exitCode, 2);
    EXPECT_THAT(result.errors, HasSubstr(kSimulatorName + ": error: " + GetParam().error));
    EXPECT_FALSE(fs::exists(chips_ / "ports"));
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, BadBoardTest,
    testing::Values(BadBoard{"NoName", {"board"}, "board: expected a port NAME"},
                    BadBoard{"FolderClimb", {"board", ".."}, "board: the port NAME may hold only letters"},
                    BadBoard{"OptionForName", {"board", "--crash"}, "board: the port NAME may not begin with '-'"},
                    BadBoard{"UnknownOption",
                             {"board", "BOARD1", "--crash", "--gpio15"},
                             "board: unrecognized argument: '--gpio15' (choose from --hold-boot, --dio-only, "
                             "--crash, --start-file FILE)"},
                    BadBoard{"StartFileNotGiven",
                             {"board", "BOARD1", "--start-file"},
                             "board: argument --start-file: expected one argument"},
                    BadBoard{"StartFileMissing",
                             {"board", "BOARD1", "--start-file", "no-such-start.txt"},
                             "board: argument --start-file: can't open 'no-such-start.txt': No such file or directory"},
                    BadBoard{"StartFileAFolder",
                             {"board", "BOARD1", "--start-file", "/"},
                             "board: argument --start-file: can't open '/': not a file"}),
    testing::PrintToStringParamName());

} // namespace
