// Each style of the simulated tool prints its release's lines, line for line, as the real releases print
// them through a pipe for a board on a USB serial port. The cases are the real releases' output for the
// window's six commands on a 4 MB board, written down with that board's MAC address, which the simulated
// chip is given too, so that its lines read exactly as theirs.

#include "esptool-sim/ChipStore.h"
#include "tests/support/Pattern.h"
#include "tests/support/SimulatorRun.h"

#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* const kRecordedBoardMac = "18:fe:34:db:c0:7e";

struct KeyLine {
    std::size_t index;
    std::string text; // "{firmware}" and "{backup}" stand for the files' paths
};

struct StyleCase {
    int style;
    const char* command;
    std::size_t lineCount;
    std::vector<KeyLine> keyLines;
    // Exact bytes of the progress and of what surrounds it.
    std::vector<std::string> progress = {};
};

void PrintTo(const StyleCase& styled, std::ostream* out) {
    *out << "style " << styled.style << " " << styled.command;
}

class SimulatorStyleFixture : public SimulatorFixture {
protected:
    void SetUp() override {
        SimulatorFixture::SetUp();
        fs::create_directories(chips_ / "port-SIM0");
        writeFileContents(chips_ / "port-SIM0" / "chip.txt",
                          "mac=" + std::string(kRecordedBoardMac) + "\nflash_size_mb=4\n");
    }

    std::vector<std::string> environmentOfStyle(int style, const std::string& absentPorts = "") const {
        std::vector<std::string> variables = environment(absentPorts);
        variables.push_back("ESPTOOL_SIM_STYLE=" + std::to_string(style));
        return variables;
    }

    // The window's argument list for the command, as the real releases were run with it.
    std::vector<std::string> argumentsOf(const std::string& command) const {
        if (command == "write_flash")
            return {"--baud",       "115200", "--port",       "SIM0", "write_flash", "--flash_mode",     "dio",
                    "--flash_size", "4MB",    "--flash_freq", "keep", "0x0",         firmware().string()};
        if (command == "read_flash")
            return {"--baud", "115200", "--port", "SIM0", "read_flash", "0x0", "0x400000", backup().string()};
        if (command == "erase_flash")
            return {"--port", "SIM0", "erase_flash"};
        return {"--port", "SIM0", "--after", "no_reset", command};
    }

    fs::path firmware() const { return sandbox_ / "firmware.bin"; }
    fs::path backup() const { return sandbox_ / "readback.bin"; }

    std::string withPaths(std::string text) const {
        for (const auto& [name, path] : {std::pair{"{firmware}", firmware()}, std::pair{"{backup}", backup()}})
            if (const std::size_t at = text.find(name); at != std::string::npos)
                text.replace(at, std::string(name).size(), path.string());
        return text;
    }
};

class StyleLayoutTest : public SimulatorStyleFixture, public ::testing::WithParamInterface<StyleCase> {};

TEST_P(StyleLayoutTest, LinesSitWhereTheReleasePutsThem) {
    const StyleCase& styled = GetParam();
    // 300 KiB that is no boot image, as written to the real releases' board.
    writeFileContents(firmware(), patternBytes(1, 307200));
    const ToolResult result = run(argumentsOf(styled.command), environmentOfStyle(styled.style));
    ASSERT_EQ(result.exitCode, 0) << result.output;

    const std::vector<std::string> lines = linesOf(result.output);
    EXPECT_EQ(lines.size(), styled.lineCount);
    for (const KeyLine& key : styled.keyLines) {
        ASSERT_LT(key.index, lines.size());
        EXPECT_EQ(lines[key.index], withPaths(key.text)) << "line " << key.index;
    }
    for (const std::string& progress : styled.progress)
        EXPECT_NE(result.output.find(progress), std::string::npos) << "no " << ::testing::PrintToString(progress);
}

const std::string kFirstReadReports =
    "4096 (0 %)" + std::string(10, '\b') + "8192 (0 %)" + std::string(10, '\b') + "12288 (0 %)" + std::string(11, '\b');
const std::string kLastReadReports = "4190208 (99 %)" + std::string(14, '\b') + "4194304 (100 %)\n4194304 (100 %)\n";
const char* const kNotAnImage =
    "Warning: Image file at 0x0 doesn't look like an image file, so not changing any flash settings.";
const char* const kMacLine = "MAC: 18:fe:34:db:c0:7e";
const char* const kAlignedMacLine = "MAC:                18:fe:34:db:c0:7e";
const char* const kChipIdLine = "Chip ID: 0x00dbc07e";
const char* const kStaying = "Staying in bootloader.";
const char* const kHardReset = "Hard resetting via RTS pin...";

INSTANTIATE_TEST_SUITE_P(
    Releases, StyleLayoutTest,
    ::testing::Values(
        StyleCase{2,
                  "read_mac",
                  9,
                  {{0, "esptool-sim v1.0 - simulated ESP8266 flashing tool, no board attached"},
                   {1, "Connecting to SIM0 at 115200 baud...."},
                   {7, kMacLine},
                   {8, kStaying}}},
        StyleCase{2, "flash_id", 11, {{7, "Manufacturer: ef"}, {8, "Device: 4016"}, {9, "Detected flash size: 4MB"}}},
        StyleCase{2, "chip_id", 9, {{7, kChipIdLine}, {8, kStaying}}},
        StyleCase{2,
                  "erase_flash",
                  10,
                  {{7, "Erasing flash (this may take a while)..."},
                   {8, "Chip erase completed successfully in 2.0s"},
                   {9, kHardReset}}},
        StyleCase{2,
                  "write_flash",
                  31,
                  {{7, "Flash params: mode dio, size 4MB, frequency keep"},
                   {8, ""},
                   {9, "Writing at 0x00000000... (5 %)"},
                   {27, "Writing at 0x00048000... (100 %)"},
                   {28, "Wrote 307200 bytes at 0x00000000 in 26.7 seconds (92.2 kbit/s)."},
                   {29, "Hash of data verified."},
                   {30, kHardReset}},
                  {"keep\n\rWriting at 0x00000000... (5 %)\rWriting at 0x00004000... (10 %)\rWriting at",
                   "(94 %)\rWriting at 0x00048000... (100 %)\rWrote 307200 bytes"}},
        StyleCase{2,
                  "read_flash",
                  12,
                  {{8, "4194304 (100 %)"},
                   {9, ""},
                   {10, "Read 4194304 bytes at 0x00000000 in 364.1 seconds (92.2 kbit/s)."},
                   {11, kHardReset}},
                  {"Stub running...\n" + kFirstReadReports, kLastReadReports + "\rRead 4194304 bytes"}},

        StyleCase{3,
                  "read_mac",
                  15,
                  {{0, "esptool.py v3.3.3"},
                   {1, "Serial port SIM0"},
                   {3, "Detecting chip type... Unsupported detection protocol, switching and trying again..."},
                   {6, "Chip is ESP8266EX"},
                   {9, kMacLine},
                   {13, kMacLine},
                   {14, kStaying}}},
        StyleCase{3, "flash_id", 17, {{9, kMacLine}, {15, "Detected flash size: 4MB"}, {16, kStaying}}},
        StyleCase{3, "chip_id", 15, {{9, kMacLine}, {13, kChipIdLine}, {14, kStaying}}},
        StyleCase{3,
                  "erase_flash",
                  16,
                  {{13, "Erasing flash (this may take a while)..."},
                   {14, "Chip erase completed successfully in 2.0s"},
                   {15, kHardReset}}},
        StyleCase{3,
                  "write_flash",
                  41,
                  {{13, "Configuring flash size..."},
                   {14, "Flash will be erased from 0x00000000 to 0x0004afff..."},
                   {15, kNotAnImage},
                   {16, "Compressed 307200 bytes to 307200..."},
                   {17, "Writing at 0x00000000... (5 %)"},
                   {35, "Writing at 0x00048000... (100 %)"},
                   {36, "Wrote 307200 bytes (307200 compressed) at 0x00000000 in 26.7 seconds (effective 92.2 "
                        "kbit/s)..."},
                   {37, "Hash of data verified."},
                   {38, ""},
                   {39, "Leaving..."},
                   {40, kHardReset}},
                  {"\nWriting at 0x00004000... (10 %)\nWriting at 0x00008000... (15 %)\n"}},
        StyleCase{3,
                  "read_flash",
                  17,
                  {{14, "4194304 (100 %)"},
                   {15, "Read 4194304 bytes at 0x0 in 364.1 seconds (92.2 kbit/s)..."},
                   {16, kHardReset}},
                  {"Stub running...\n" + kFirstReadReports, kLastReadReports + "Read 4194304 bytes"}},

        StyleCase{4,
                  "read_mac",
                  13,
                  {{0, "esptool.py v4.12.0"},
                   {1, "Serial port SIM0"},
                   {3, "Detecting chip type... ESP8266"},
                   {7, kMacLine},
                   {11, kMacLine},
                   {12, kStaying}}},
        StyleCase{4, "flash_id", 15, {{7, kMacLine}, {13, "Detected flash size: 4MB"}, {14, kStaying}}},
        StyleCase{4, "chip_id", 13, {{7, kMacLine}, {11, kChipIdLine}, {12, kStaying}}},
        StyleCase{4,
                  "erase_flash",
                  14,
                  {{11, "Erasing flash (this may take a while)..."},
                   {12, "Chip erase completed successfully in 2.0 seconds."},
                   {13, kHardReset}}},
        StyleCase{4,
                  "write_flash",
                  39,
                  {{11, "Configuring flash size..."},
                   {12, "Flash will be erased from 0x00000000 to 0x0004afff..."},
                   {13, kNotAnImage},
                   {14, "Compressed 307200 bytes to 307200..."},
                   {15, "Writing at 0x00000000... (5 %)"},
                   {33, "Writing at 0x00048000... (100 %)"},
                   {34, "Wrote 307200 bytes (307200 compressed) at 0x00000000 in 26.7 seconds (effective 92.2 "
                        "kbit/s)..."},
                   {36, ""},
                   {37, "Leaving..."},
                   {38, kHardReset}},
                  {"\nWriting at 0x00004000... (10 %)\nWriting at 0x00008000... (15 %)\n"}},
        StyleCase{4,
                  "read_flash",
                  16,
                  {{11, "Configuring flash size..."},
                   {13, "4194304 (100 %)"},
                   {14, "Read 4194304 bytes at 0x00000000 in 364.1 seconds (92.2 kbit/s)..."},
                   {15, kHardReset}},
                  {"Configuring flash size...\n" + kFirstReadReports, kLastReadReports + "Read 4194304 bytes"}},

        StyleCase{5,
                  "read_mac",
                  19,
                  {{0, "Warning: Deprecated: Choice 'no_reset' for option '--after' is deprecated. Use 'no-reset' "
                       "instead."},
                   {1, "Warning: Deprecated: Command 'read_mac' is deprecated. Use 'read-mac' instead."},
                   {2, "esptool v5.3.1"},
                   {3, "Serial port SIM0:"},
                   {6, "Connected to ESP8266 on SIM0:"},
                   {7, "Chip type:          ESP8266EX"},
                   {10, kAlignedMacLine},
                   {11, ""},
                   {14, "Stub flasher running."},
                   {15, ""},
                   {16, kAlignedMacLine},
                   {17, ""},
                   {18, kStaying}}},
        StyleCase{5,
                  "flash_id",
                  23,
                  {{1, "Warning: Deprecated: Command 'flash_id' is deprecated. Use 'flash-id' instead."},
                   {10, kAlignedMacLine},
                   {16, "Flash Memory Information:"},
                   {17, "========================="},
                   {20, "Detected flash size: 4MB"},
                   {21, ""},
                   {22, kStaying}}},
        StyleCase{5,
                  "chip_id",
                  19,
                  {{1, "Warning: Deprecated: Command 'chip_id' is deprecated. Use 'chip-id' instead."},
                   {16, kChipIdLine},
                   {18, kStaying}}},
        StyleCase{5,
                  "erase_flash",
                  19,
                  {{0, "Warning: Deprecated: Command 'erase_flash' is deprecated. Use 'erase-flash' instead."},
                   {1, "esptool v5.3.1"},
                   {9, kAlignedMacLine},
                   {15, "Erasing flash memory (this may take a while)..."},
                   {16, "Flash memory erased successfully in 2.0 seconds."},
                   {17, ""},
                   {18, kHardReset}}},
        StyleCase{5,
                  "write_flash",
                  67,
                  {{0, "Warning: Deprecated: Option '--flash_mode' is deprecated. Use '--flash-mode' instead."},
                   {1, "Warning: Deprecated: Option '--flash_size' is deprecated. Use '--flash-size' instead."},
                   {2, "Warning: Deprecated: Option '--flash_freq' is deprecated. Use '--flash-freq' instead."},
                   {3, "Warning: Deprecated: Command 'write_flash' is deprecated. Use 'write-flash' instead."},
                   {4, "esptool v5.3.1"},
                   {12, kAlignedMacLine},
                   {18, "Configuring flash size..."},
                   {19, kNotAnImage},
                   {20, "Flash will be erased from 0x00000000 to 0x0004afff..."},
                   {21, "Note: Cannot compress file '{firmware}' more than the original size, will flash "
                        "uncompressed. Compressed size 307200 bytes >= uncompressed 307200 bytes."},
                   {22, ""},
                   {23, "Writing at 0x00000000 [                              ]   0.0% 0/307200 bytes... "},
                   {61, "Writing at 0x0004b000 [==============================] 100.0% 307200/307200 bytes... "},
                   {62, "Wrote 307200 bytes at 0x00000000 in 26.7 seconds (92.2 kbit/s)."},
                   {63, "Verifying written data..."},
                   {64, "Hash of data verified."},
                   {65, ""},
                   {66, kHardReset}},
                  {"\rWriting at 0x00010000 [=====>                        ]  21.3% 65536/307200 bytes... \n"
                   "\rWriting at 0x00014000 [=======>                      ]  26.7% 81920/307200 bytes... \n"}},
        StyleCase{5,
                  "read_flash",
                  2067,
                  {{0, "Warning: Deprecated: Command 'read_flash' is deprecated. Use 'read-flash' instead."},
                   {15, "Configuring flash size..."},
                   {16, ""},
                   {17, "Reading from 0x00001000 [                              ]   0.1% 4096/4194304 bytes... "},
                   {2063, "Reading from 0x00400000 [==============================] 100.0% 4194304/4194304 bytes... "},
                   {2064, "Read 4194304 bytes from 0x00000000 in 364.1 seconds (92.2 kbit/s) to '{backup}'."},
                   {2065, ""},
                   {2066, kHardReset}},
                  {"\rReading from 0x003ff000 [============================> ]  99.9% 4190208/4194304 bytes... \n"}}),
    [](const auto& info) { return "Style" + std::to_string(info.param.style) + "_" + info.param.command; });

// Where the real tool's output does not show how a failure looks, the failure keeps the simulator's own
// words, after the release's own opening lines.
struct FailureCase {
    int style;
    std::size_t linesBeforeTheOpenPort; // printed before the port is opened
};

void PrintTo(const FailureCase& failure, std::ostream* out) {
    *out << "style " << failure.style;
}

class StyleFailureTest : public SimulatorStyleFixture, public ::testing::WithParamInterface<FailureCase> {
protected:
    static ToolResult runReadMac(const std::vector<std::string>& variables) {
        return run({"--port", "SIM0", "--after", "no_reset", "read_mac"}, variables);
    }
};

TEST_P(StyleFailureTest, AbsentChipFailsToConnectAfterConnecting) {
    const ToolResult result = runReadMac(environmentOfStyle(GetParam().style, "SIM0"));
    EXPECT_EQ(result.exitCode, 2);
    const std::vector<std::string> lines = linesOf(result.output);
    ASSERT_EQ(lines.size(), GetParam().linesBeforeTheOpenPort + 2) << result.output;
    EXPECT_EQ(lines[lines.size() - 2].rfind("Connecting", 0), 0u);
    EXPECT_EQ(lines.back(),
              "A fatal error occurred: Failed to connect to Espressif device: Timed out waiting for packet header");
}

TEST_P(StyleFailureTest, BusyPortFailsRightAfterTheOpeningLines) {
    const sim::PortLock held = sim::PortLock::acquire(chips_, "SIM0");
    const ToolResult result = runReadMac(environmentOfStyle(GetParam().style));
    EXPECT_EQ(result.exitCode, 2);
    const std::vector<std::string> lines = linesOf(result.output);
    ASSERT_EQ(lines.size(), GetParam().linesBeforeTheOpenPort + 2) << result.output;
    EXPECT_EQ(lines[lines.size() - 2], "A fatal error occurred: " + busyPortLine("SIM0"));
    EXPECT_THAT(lines.back(), isBusyPortReason("SIM0"));
}

INSTANTIATE_TEST_SUITE_P(Styles, StyleFailureTest,
                         ::testing::Values(FailureCase{2, 1}, FailureCase{3, 2}, FailureCase{4, 2},
                                           // Release 5 warns of the underscores first.
                                           FailureCase{5, 4}),
                         [](const auto& info) { return "Style" + std::to_string(info.param.style); });

TEST_F(SimulatorStyleFixture, StyleOptionComesBeforeTheEnvironment) {
    const ToolResult result = run({"--style", "3", "--port", "SIM0", "read_mac"}, environmentOfStyle(5));
    EXPECT_EQ(linesOf(result.output).front(), "esptool.py v3.3.3");
}

TEST_F(SimulatorStyleFixture, UnknownStyleIsAUsageError) {
    for (const auto& [arguments, style] :
         {std::pair{std::vector<std::string>{"--style", "6", "--port", "SIM0", "read_mac"}, 2},
          std::pair{std::vector<std::string>{"--port", "SIM0", "read_mac"}, 1}}) {
        const ToolResult result = run(arguments, environmentOfStyle(style));
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.output, "");
        EXPECT_NE(result.errors.find("invalid choice"), std::string::npos) << result.errors;
    }
}

} // namespace
