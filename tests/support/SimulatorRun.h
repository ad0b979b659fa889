#pragma once

// The simulated flashing tool run as a child process, the way the window runs the real one: its output and
// errors read apart, its exit status, its lines cut as the window cuts them, and a folder of its own for each
// test.

#include "console/LineBreaks.h"
#include "tests/support/BusyPort.h"
#include "tests/support/Files.h"
#include "tests/support/SimulatorProcess.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

inline constexpr std::size_t kFlashBytes = 4 * 1024 * 1024;

// The name the tool gives itself in its usage text: its file's name.
inline const std::string kSimulatorName = std::filesystem::path(ESPTOOL_SIM_PATH).filename().string();

// The run's lines, cut as the window cuts the tool's output.
inline std::vector<std::string> linesOf(const std::string& output) {
    std::vector<std::string> lines;
    for (const std::string_view line : cutAtLineBreaks(output))
        lines.emplace_back(line);
    return lines;
}

// Each test has a folder of its own, holding the chips' state folder and the files it writes and reads.
class SimulatorFixture : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(sandbox_.empty()); }

    // Runs take no time, and keep their chips in the test's own folder.
    std::vector<std::string> environment(const std::string& absentPorts = "") const {
        std::vector<std::string> variables;
        for (const std::string& variable : environmentOfThisProcess())
            if (variable.rfind("ESPTOOL_SIM_", 0) != 0)
                variables.push_back(variable);
        variables.push_back("ESPTOOL_SIM_DIR=" + chips_.string());
        variables.push_back("ESPTOOL_SIM_SPEED=instant");
        variables.push_back("ESPTOOL_SIM_ABSENT=" + absentPorts);
        return variables;
    }

    ToolResult run(const std::vector<std::string>& arguments) const { return run(arguments, environment()); }

    static ToolResult run(const std::vector<std::string>& arguments, const std::vector<std::string>& variables) {
        return SimulatorProcess(arguments, {variables}).finish();
    }

    ToolResult runExpectingSuccess(const std::vector<std::string>& arguments) const {
        ToolResult result = run(arguments);
        EXPECT_EQ(result.exitCode, 0) << result.output << result.errors;
        return result;
    }

    std::filesystem::path image(const std::string& name, const std::string& bytes) const {
        writeFileContents(sandbox_ / name, bytes);
        return sandbox_ / name;
    }

    std::string readBack(std::size_t address, std::size_t length, const std::string& port = "SIM0") const {
        const std::filesystem::path file = sandbox_ / "read-back.bin";
        runExpectingSuccess(
            {"--port", port, "read_flash", std::to_string(address), std::to_string(length), file.string()});
        return fileContents(file);
    }

    void writeImages(const std::vector<std::pair<std::string, std::filesystem::path>>& images) const {
        std::vector<std::string> arguments{"--port", "SIM0", "write_flash", "--flash_mode", "dio"};
        for (const auto& [address, file] : images)
            arguments.insert(arguments.end(), {address, file.string()});
        runExpectingSuccess(arguments);
    }

    TemporaryFolder folder_;
    const std::filesystem::path sandbox_ = folder_.path();
    const std::filesystem::path chips_ = sandbox_ / "chips";
};

// A backup stopped mid-read, while the run waits for its reader: the target keeps its old bytes, and a stop that
// the run sees also leaves no file of its own behind.
class StoppedBackupTest : public SimulatorFixture {
protected:
    struct Stop {
        const char* name;
        std::function<void(SimulatorProcess&)> stop;
        bool runSeesIt;
    };

    void expectEachStopLeavesTheTargetAsItWas(const std::vector<Stop>& stops) const {
        const std::filesystem::path backup = sandbox_ / "backup.bin";
        runExpectingSuccess({"--port", "SIM0", "read_mac"});
        for (const Stop& stopped : stops) {
            SCOPED_TRACE(stopped.name);
            writeFileContents(backup, "old backup");
            const std::set<std::filesystem::path> before = everythingUnder(sandbox_);
            SimulatorProcess reading({"--port", "SIM0", "read_flash", "0x0", "0x400000", backup.string()},
                                     {environment(), true});
            reading.readUntilOutputHas("4096 (0 %)");
            stopped.stop(reading);
            EXPECT_NE(reading.finish().exitCode, 0);
            EXPECT_EQ(fileContents(backup), "old backup");
            if (stopped.runSeesIt) {
                EXPECT_EQ(everythingUnder(sandbox_), before);
            }
            for (const std::filesystem::path& left : everythingUnder(sandbox_))
                if (before.count(left) == 0)
                    std::filesystem::remove(left);
        }
    }
};
