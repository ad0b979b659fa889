// The simulated flashing tool on Windows: its state folder, file names in the system code page, and output
// that ends its lines as on Linux.
#include "esptool-sim/ChipStore.h"
#include "platform/SystemText_win.h"
#include "tests/support/Pattern.h"
#include "tests/support/SimulatorRun.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

class SimulatorWindowsTest : public SimulatorFixture {};

TEST(SimulatorStateFolderTest, IsInTheLocalApplicationDataFolder) {
    if (std::getenv("ESPTOOL_SIM_DIR") != nullptr)
        GTEST_SKIP() << "ESPTOOL_SIM_DIR names another folder";
    const wchar_t* localData = _wgetenv(L"LOCALAPPDATA");
    ASSERT_NE(localData, nullptr);
    EXPECT_EQ(sim::stateDirectory(), fs::path(localData) / "esptool-sim");
}

// Standard output and error carry LF alone, as on Linux: a CR comes only where the tool writes one itself, in
// the progress reports that go back to the start of the line.
TEST_F(SimulatorWindowsTest, LinesEndWithLineFeedAlone) {
    const ToolResult result = runExpectingSuccess({"--port", "COM3", "--after", "no_reset", "read_mac"});
    EXPECT_EQ(result.output.find('\r'), std::string::npos);
    EXPECT_EQ(linesOf(result.output).size(), 9u) << result.output;
    const ToolResult refused = run({"--port", "COM3", "--baud", "fast", "read_mac"});
    EXPECT_EQ(refused.errors.find('\r'), std::string::npos);
}

// The tool gets its arguments in the system code page (1252 here), in which the euro sign is 0x80; the C++
// library alone would take that byte for U+0080 and name another file.
TEST_F(SimulatorWindowsTest, FileNamesInTheSystemCodePageNameTheirFiles) {
    const fs::path folder = sandbox_ / L"firmware \u20ac";
    fs::create_directory(folder);
    const fs::path firmware = folder / L"blink \u20ac.bin";
    const fs::path backup = folder / L"backup \u20ac.bin";
    writeFileContents(firmware, patternBytes(1, 0x10000));
    const std::string firmwareText = systemBytes(firmware.wstring());
    ASSERT_NE(firmwareText.find('\x80'), std::string::npos);

    const ToolResult written = runExpectingSuccess(
        {"--style", "5", "--port", "COM3", "write_flash", "--flash_mode", "keep", "0x0", firmwareText});
    EXPECT_NE(written.output.find("Note: Cannot compress file '" + firmwareText + "'"), std::string::npos)
        << written.output;
    runExpectingSuccess({"--port", "COM3", "read_flash", "0x0", "0x10000", systemBytes(backup.wstring())});

    EXPECT_EQ(fileContents(backup), patternBytes(1, 0x10000));
    EXPECT_EQ(everythingUnder(folder), (std::set<fs::path>{firmware, backup}));
}

} // namespace
