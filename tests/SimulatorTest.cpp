// The simulated flashing tool, run as a child process the way the window runs the real one.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kFlashBytes = 4 * 1024 * 1024;

struct ToolResult {
    int exitCode = -1;
    std::string output;
    std::string errors;
};

// One run of the simulator, its standard output and standard error read apart.
class SimulatorProcess {
public:
    SimulatorProcess(const std::vector<std::string>& arguments, const std::vector<std::string>& environment) {
        int outputPipe[2];
        int errorPipe[2];
        if (pipe2(outputPipe, O_CLOEXEC) != 0 || pipe2(errorPipe, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe failed");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, outputPipe[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, errorPipe[1], STDERR_FILENO);
        std::vector<std::string> argv{ESPTOOL_SIM_PATH};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        const int spawned = posix_spawn(&pid_, ESPTOOL_SIM_PATH, &actions, nullptr, pointersTo(argv).data(),
                                        pointersTo(environment).data());
        posix_spawn_file_actions_destroy(&actions);
        close(outputPipe[1]);
        close(errorPipe[1]);
        readEnds_[0] = outputPipe[0];
        readEnds_[1] = errorPipe[0];
        if (spawned != 0)
            throw std::runtime_error("cannot start " ESPTOOL_SIM_PATH);
    }

    ~SimulatorProcess() {
        for (const int descriptor : readEnds_)
            if (descriptor >= 0)
                close(descriptor);
        if (pid_ > 0)
            waitpid(pid_, nullptr, 0);
    }

    // Reads until the output so far satisfies `enough`, or both pipes have ended.
    void readUntil(const std::function<bool(const std::string&)>& enough) {
        while (!enough(result_.output) && (readEnds_[0] >= 0 || readEnds_[1] >= 0))
            readSome();
    }

    ToolResult finish() {
        readUntil([](const std::string&) { return false; });
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        result_.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return result_;
    }

    void kill() const { ::kill(pid_, SIGKILL); }

private:
    static std::vector<char*> pointersTo(const std::vector<std::string>& strings) {
        std::vector<char*> pointers;
        for (const std::string& text : strings)
            pointers.push_back(const_cast<char*>(text.c_str()));
        pointers.push_back(nullptr);
        return pointers;
    }

    void readSome() {
        pollfd polled[2] = {{readEnds_[0], POLLIN, 0}, {readEnds_[1], POLLIN, 0}};
        if (poll(polled, 2, -1) < 0)
            return;
        std::string* targets[2] = {&result_.output, &result_.errors};
        for (int i = 0; i < 2; ++i) {
            if (polled[i].revents == 0)
                continue;
            char buffer[4096];
            const ssize_t count = read(readEnds_[i], buffer, sizeof buffer);
            if (count > 0) {
                targets[i]->append(buffer, static_cast<std::size_t>(count));
            } else {
                close(readEnds_[i]);
                readEnds_[i] = -1;
            }
        }
    }

    pid_t pid_ = -1;
    int readEnds_[2] = {-1, -1};
    ToolResult result_;
};

// Cut as the window cuts the tool's output: at CR, LF, or CR LF as one break; no line after a final break.
std::vector<std::string> cutIntoLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') {
            line += text[i];
            continue;
        }
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        lines.push_back(line);
        line.clear();
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

std::string patternedBytes(std::size_t size, unsigned step) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * step + i / 256) & 0xff);
    return bytes;
}

std::string fileContents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFileContents(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

std::set<fs::path> everythingUnder(const fs::path& folder) {
    std::set<fs::path> paths;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        paths.insert(entry.path());
    return paths;
}

// Each test has a folder of its own, holding the chips' state folder and the files it writes and reads.
class SimulatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string name = (fs::temp_directory_path() / "esptool-sim-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(name.data()), nullptr);
        sandbox_ = name;
        chips_ = sandbox_ / "chips";
    }

    void TearDown() override { fs::remove_all(sandbox_); }

    std::vector<std::string> environment(const std::string& speed = "instant",
                                         const std::string& absentPorts = "") const {
        std::vector<std::string> variables;
        for (char** variable = environ; *variable != nullptr; ++variable)
            if (std::string(*variable).rfind("ESPTOOL_SIM_", 0) != 0)
                variables.emplace_back(*variable);
        variables.push_back("ESPTOOL_SIM_DIR=" + chips_.string());
        variables.push_back("ESPTOOL_SIM_SPEED=" + speed);
        variables.push_back("ESPTOOL_SIM_ABSENT=" + absentPorts);
        return variables;
    }

    ToolResult run(const std::vector<std::string>& arguments) const {
        return SimulatorProcess(arguments, environment()).finish();
    }

    ToolResult runExpectingSuccess(const std::vector<std::string>& arguments) const {
        ToolResult result = run(arguments);
        EXPECT_EQ(result.exitCode, 0) << result.output << result.errors;
        return result;
    }

    fs::path image(const std::string& name, const std::string& bytes) const {
        writeFileContents(sandbox_ / name, bytes);
        return sandbox_ / name;
    }

    std::string readBack(std::size_t address, std::size_t length) const {
        const fs::path file = sandbox_ / "read-back.bin";
        runExpectingSuccess({"--port", "SIM0", "read_flash", std::to_string(address), std::to_string(length), file});
        return fileContents(file);
    }

    void writeImages(const std::vector<std::pair<std::string, fs::path>>& images) const {
        std::vector<std::string> arguments{"--port", "SIM0", "write_flash", "--flash_mode", "dio"};
        for (const auto& [address, file] : images)
            arguments.insert(arguments.end(), {address, file.string()});
        runExpectingSuccess(arguments);
    }

    fs::path sandbox_;
    fs::path chips_;
};

struct DetectionCase {
    const char* command;
    std::size_t resultLine;
    std::size_t prefixLength;
    const char* prefix;
    const char* valueShape; // 'h' stands for a lower-case hexadecimal digit
};

bool matchesShape(const std::string& value, const std::string& shape) {
    const auto matches = [](char byte, char wanted) {
        return wanted == 'h' ? std::string("0123456789abcdef").find(byte) != std::string::npos : byte == wanted;
    };
    return value.size() == shape.size() && std::equal(value.begin(), value.end(), shape.begin(), matches);
}

void PrintTo(const DetectionCase& detection, std::ostream* out) {
    *out << detection.command;
}

class DetectionShapeTest : public SimulatorTest, public ::testing::WithParamInterface<DetectionCase> {};

TEST_P(DetectionShapeTest, ResultSitsAtItsLineAfterItsPrefix) {
    const DetectionCase& detection = GetParam();
    const ToolResult result = runExpectingSuccess({"--port", "SIM0", "--after", "no_reset", detection.command});
    const std::vector<std::string> lines = cutIntoLines(result.output);
    ASSERT_GT(lines.size(), detection.resultLine) << result.output;
    EXPECT_NE(lines[0].find("simulated"), std::string::npos) << lines[0];
    const std::string& line = lines[detection.resultLine];
    EXPECT_EQ(line.substr(0, detection.prefixLength), detection.prefix);
    EXPECT_TRUE(matchesShape(line.substr(detection.prefixLength), detection.valueShape)) << line;
    EXPECT_EQ(lines.back(), "Staying in bootloader.");
}

INSTANTIATE_TEST_SUITE_P(Commands, DetectionShapeTest,
                         ::testing::Values(DetectionCase{"read_mac", 7, 5, "MAC: ", "hh:hh:hh:hh:hh:hh"},
                                           DetectionCase{"chip_id", 7, 9, "Chip ID: ", "0xhhhhhhhh"},
                                           // The window drops the two-character unit and selects the size "4".
                                           DetectionCase{"flash_id", 9, 21, "Detected flash size: ", "4MB"}),
                         [](const auto& info) { return std::string(info.param.command); });

TEST_F(SimulatorTest, ChipKeepsItsIdentityAndEachPortHasItsOwn) {
    const std::string first = runExpectingSuccess({"--port", "SIM0", "read_mac"}).output;
    EXPECT_EQ(runExpectingSuccess({"--port", "SIM0", "read_mac"}).output, first);
    EXPECT_NE(cutIntoLines(runExpectingSuccess({"--port", "SIM1", "read_mac"}).output)[7], cutIntoLines(first)[7]);
}

TEST_F(SimulatorTest, WrittenImagesReadBackUnchanged) {
    // The second image ends within a block.
    const std::string blink = patternedBytes(0x10000, 1);
    const std::string hello = patternedBytes(70000, 7);
    writeImages({{"0x0", image("blink.bin", blink)}, {"0x10000", image("hello.bin", hello)}});
    EXPECT_EQ(readBack(0, blink.size() + hello.size()), blink + hello);
}

TEST_F(SimulatorTest, WriteFlashReportsEachBlockAfterACarriageReturn) {
    const ToolResult result =
        runExpectingSuccess({"--baud", "115200", "--port", "SIM0", "write_flash", "--flash_mode", "dio", "--flash_size",
                             "4MB", "--flash_freq", "keep", "0x0", image("blink.bin", patternedBytes(0x10000, 1))});
    EXPECT_NE(result.output.find("\rWriting at 0x00000000... (25 %)\rWriting at 0x00004000... (50 %)"
                                 "\rWriting at 0x00008000... (75 %)\rWriting at 0x0000c000... (100 %)\n"),
              std::string::npos)
        << result.output;
}

TEST_F(SimulatorTest, ReadFlashReportsBytesAndPercentThenBacksOverThem) {
    const ToolResult result = runExpectingSuccess(
        {"--baud", "115200", "--port", "SIM0", "read_flash", "0x0", "0x10000", sandbox_ / "backup.bin"});
    EXPECT_NE(result.output.find("4096 (6 %)" + std::string(10, '\b') + "8192 (12 %)" + std::string(11, '\b')),
              std::string::npos)
        << result.output;
}

TEST_F(SimulatorTest, EraseSetsEveryByteTo0xFF) {
    writeImages({{"0x1000", image("blink.bin", patternedBytes(0x10000, 1))}});
    runExpectingSuccess({"--port", "SIM0", "erase_flash"});
    EXPECT_EQ(readBack(0, kFlashBytes), std::string(kFlashBytes, '\xff'));
}

TEST_F(SimulatorTest, ImagesThatDoNotFitAreRefusedBeforeAnythingIsWritten) {
    struct Case {
        const char* name;
        const char* flashSize;
        std::vector<std::pair<const char*, std::size_t>> images;
    };
    const Case cases[] = {
        {"larger than the flash", "keep", {{"0x0", kFlashBytes + 1}}},
        {"past the end", "4MB", {{"0x3ff000", 0x2000}}},
        {"larger than the size given", "1MB", {{"0x0", 0x100001}}},
        {"second image past the end", "detect", {{"0x0", 0x4000}, {"0x3fc000", 0x8000}}},
    };
    for (const Case& tooLarge : cases) {
        SCOPED_TRACE(tooLarge.name);
        std::vector<std::string> arguments{"--port", "SIM0", "write_flash", "--flash_size", tooLarge.flashSize};
        for (const auto& [address, size] : tooLarge.images)
            arguments.insert(arguments.end(), {address, image(std::string(address) + ".bin", std::string(size, 'x'))});
        const ToolResult result = run(arguments);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_NE(result.output.find("A fatal error occurred: "), std::string::npos) << result.output;
        EXPECT_EQ(readBack(0, 0x4000), std::string(0x4000, '\xff'));
    }
}

TEST_F(SimulatorTest, BadArgumentsAreAUsageErrorBeforeAnyOutput) {
    const std::string firmware = image("firmware.bin", "firmware").string();
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--port", "SIM0"},
        {"--port"},
        {"read_mac"},
        {"--port", "", "read_mac"},
        {"--port", "SIM0", "flash_everything"},
        {"--port", "SIM0", "--speed", "fast", "read_mac"},
        {"--port", "SIM0", "--baud", "fast", "read_mac"},
        {"--port", "SIM0", "--baud", "0", "read_mac"},
        {"--port", "SIM0", "--after", "reboot", "read_mac"},
        {"--port", "SIM0", "read_mac", "extra"},
        {"--port", "SIM0", "chip_id", "--baud", "115200"},
        {"--port", "SIM0", "write_flash", "--flash_mode", "fast", "0x0", firmware},
        {"--port", "SIM0", "write_flash", "--flash_size", "MB", "0x0", firmware},
        {"--port", "SIM0", "write_flash", "--flash_size", "3MB", "0x0", firmware},
        {"--port", "SIM0", "write_flash", "--flash_size", "4", "0x0", firmware},
        {"--port", "SIM0", "write_flash", "--flash_freq", "60m", "0x0", firmware},
        {"--port", "SIM0", "write_flash", "--flash_mode"},
        {"--port", "SIM0", "write_flash"},
        {"--port", "SIM0", "write_flash", "0x0"},
        {"--port", "SIM0", "write_flash", "0x0", firmware, "0x1000"},
        {"--port", "SIM0", "write_flash", "zero", firmware},
        {"--port", "SIM0", "write_flash", "0x", firmware},
        {"--port", "SIM0", "write_flash", "0x100000000", firmware},
        {"--port", "SIM0", "write_flash", "0x0", (sandbox_ / "missing.bin").string()},
        {"--port", "SIM0", "write_flash", "0x0", sandbox_.string()},
        {"--port", "SIM0", "read_flash", "0x0", "0x1000"},
        {"--port", "SIM0", "read_flash", "0x0", "4MB", "backup.bin"},
        {"--port", "SIM0", "read_flash", "0x0", "0x1000", "backup.bin", "extra"},
    };
    for (const std::vector<std::string>& arguments : cases) {
        std::string shown;
        for (const std::string& argument : arguments)
            shown += "[" + argument + "] ";
        SCOPED_TRACE(shown);
        const ToolResult result = run(arguments);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.output, "");
        EXPECT_EQ(result.errors.rfind("usage: esptool-sim ", 0), 0u) << result.errors;
        EXPECT_NE(result.errors.find("esptool-sim: error: "), std::string::npos) << result.errors;
    }
    EXPECT_FALSE(fs::exists(chips_));
}

TEST_F(SimulatorTest, AbsentChipFailsToConnectWithinTheFirstLines) {
    for (const char* port : {"SIM1", "SIM9"}) {
        SCOPED_TRACE(port);
        const ToolResult result =
            SimulatorProcess({"--port", port, "read_mac"}, environment("instant", "SIM1;SIM9")).finish();
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_NE(result.output.find("A fatal error occurred: failed to connect"), std::string::npos) << result.output;
        EXPECT_LT(cutIntoLines(result.output).size(), 7u) << result.output;
    }
    EXPECT_FALSE(fs::exists(chips_));
}

TEST_F(SimulatorTest, HostilePortNamesStayInsideTheStateFolder) {
    const std::vector<std::string> ports = {
        "..",
        ".",
        "../escaped",
        "../../escaped",
        "a/b",
        "a\\b",
        (sandbox_ / "absolute").string(),
        "C:\\Windows\\escaped",
        "%2e%2e",
        "port-..",
        "line\nbreak\rand\ttab",
        "\xff\xfe\x80 bytes",
        "COM3",
        "com3",
        "CON",
        std::string(1000, 'x'),
        std::string(1000, '/'),
        std::string(99, 'x') + "/..",
    };
    for (const std::string& port : ports) {
        SCOPED_TRACE(port);
        const ToolResult result = runExpectingSuccess({"--port", port, "read_mac"});
        const std::vector<std::string> lines = cutIntoLines(result.output);
        ASSERT_EQ(lines.size(), 9u) << result.output;
        EXPECT_EQ(lines[7].substr(0, 5), "MAC: ");
    }
    EXPECT_EQ(everythingUnder(sandbox_).size(), everythingUnder(chips_).size() + 1) << "something outside chips/";
    std::set<fs::path> chipFolders;
    for (const auto& entry : fs::directory_iterator(chips_)) {
        EXPECT_TRUE(entry.is_directory()) << entry.path();
        EXPECT_EQ(entry.path().filename().string().rfind("port-", 0), 0u) << entry.path();
        chipFolders.insert(entry.path());
    }
    EXPECT_EQ(chipFolders.size(), ports.size()) << "two ports share a chip";
}

TEST_F(SimulatorTest, FailedBackupLeavesTheOldFileAndNothingElse) {
    const fs::path backup = sandbox_ / "backup.bin";
    writeFileContents(backup, "old backup");
    runExpectingSuccess({"--port", "SIM0", "read_mac"});
    const std::set<fs::path> before = everythingUnder(sandbox_);
    const std::vector<std::vector<std::string>> failingReads = {
        {"0x0", "0x400001", backup.string()},
        {"0x3ff000", "0x2000", backup.string()},
        {"0x0", "0x1000", (sandbox_ / "no-such-folder" / "backup.bin").string()},
    };
    for (const std::vector<std::string>& read : failingReads) {
        SCOPED_TRACE(read[1] + " at " + read[0] + " into " + read[2]);
        std::vector<std::string> arguments{"--port", "SIM0", "read_flash"};
        arguments.insert(arguments.end(), read.begin(), read.end());
        const ToolResult result = run(arguments);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_NE(result.output.find("A fatal error occurred: "), std::string::npos) << result.output;
        EXPECT_EQ(fileContents(backup), "old backup");
        EXPECT_EQ(everythingUnder(sandbox_), before);
    }
}

TEST_F(SimulatorTest, BackupStoppedMidwayLeavesTheOldFile) {
    const fs::path backup = sandbox_ / "backup.bin";
    writeFileContents(backup, "old backup");
    runExpectingSuccess({"--port", "SIM0", "read_mac"});
    // At the speed of a real transfer, 4 MB take minutes: the run is stopped long before its end.
    SimulatorProcess reading({"--port", "SIM0", "read_flash", "0x0", "0x400000", backup.string()}, environment("", ""));
    reading.readUntil([](const std::string& output) { return output.find(" %)") != std::string::npos; });
    reading.kill();
    const ToolResult result = reading.finish();
    ASSERT_NE(result.output.find("4096 (0 %)"), std::string::npos) << result.output;
    EXPECT_EQ(fileContents(backup), "old backup");
}

TEST_F(SimulatorTest, ChipFileSetsTheFlashSize) {
    runExpectingSuccess({"--port", "SIM0", "read_mac"});
    const fs::path chipFile = chips_ / "port-SIM0" / "chip.txt";
    std::string identity = fileContents(chipFile);
    identity.replace(identity.find("flash_size_mb=4"), 15, "flash_size_mb=1");
    writeFileContents(chipFile, identity);

    EXPECT_EQ(cutIntoLines(runExpectingSuccess({"--port", "SIM0", "flash_id"}).output)[9], "Detected flash size: 1MB");
    EXPECT_EQ(readBack(0, 0x100000), std::string(0x100000, '\xff'));
    EXPECT_EQ(run({"--port", "SIM0", "read_flash", "0x0", "0x100001", sandbox_ / "backup.bin"}).exitCode, 2);
}

TEST_F(SimulatorTest, DamagedChipFileIsAFatalError) {
    runExpectingSuccess({"--port", "SIM0", "read_mac"});
    for (const char* damaged : {"", "mac=5c:cf:7f\nflash_size_mb=4\n", "mac=5c:cf:7f:00:00:01\nflash_size_mb=3\n"}) {
        SCOPED_TRACE(damaged);
        writeFileContents(chips_ / "port-SIM0" / "chip.txt", damaged);
        const ToolResult result = run({"--port", "SIM0", "read_mac"});
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_NE(result.output.find("A fatal error occurred: "), std::string::npos) << result.output;
    }
}

} // namespace
