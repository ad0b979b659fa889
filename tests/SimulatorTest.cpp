// The simulated flashing tool, run as a child process the way the window runs the real one.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/capability.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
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

// How a run is started, beyond its arguments.
struct Launch {
    std::vector<std::string> environment;
    // The output pipe holds one page only: a run whose output is not read stops at a write, mid-way.
    bool narrowOutput = false;
    // Called in the child before the tool starts; system calls only.
    void (*prepareChild)() = nullptr;
};

// One run of the simulator, its standard output and standard error read apart.
class SimulatorProcess {
public:
    SimulatorProcess(const std::vector<std::string>& arguments, const Launch& launch) {
        int outputPipe[2];
        int errorPipe[2];
        if (pipe2(outputPipe, O_CLOEXEC) != 0 || pipe2(errorPipe, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe failed");
        if (launch.narrowOutput)
            fcntl(outputPipe[0], F_SETPIPE_SZ, 4096);
        std::vector<std::string> argv{ESPTOOL_SIM_PATH};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        std::vector<char*> argvPointers = pointersTo(argv);
        std::vector<char*> environmentPointers = pointersTo(launch.environment);
        pid_ = fork();
        if (pid_ == 0) {
            dup2(outputPipe[1], STDOUT_FILENO);
            dup2(errorPipe[1], STDERR_FILENO);
            // Whatever the test was started with, the run meets the signals as a freshly started program.
            for (const int signal : {SIGHUP, SIGINT, SIGTERM, SIGPIPE})
                ::signal(signal, SIG_DFL);
            if (launch.prepareChild != nullptr)
                launch.prepareChild();
            execve(ESPTOOL_SIM_PATH, argvPointers.data(), environmentPointers.data());
            _exit(127);
        }
        close(outputPipe[1]);
        close(errorPipe[1]);
        readEnds_[0] = outputPipe[0];
        readEnds_[1] = errorPipe[0];
        if (pid_ < 0)
            throw std::runtime_error("cannot start " ESPTOOL_SIM_PATH);
    }

    ~SimulatorProcess() {
        closeOutput();
        closeErrors();
        if (pid_ > 0)
            waitpid(pid_, nullptr, 0);
    }

    // Reads until the output so far satisfies `enough`, or both pipes have ended. Small reads, so that a run
    // with a narrow pipe is not drained further than needed.
    void readUntil(const std::function<bool(const std::string&)>& enough) {
        while (!enough(result_.output) && (readEnds_[0] >= 0 || readEnds_[1] >= 0))
            readSome();
    }

    void readUntilOutputHas(const std::string& text) {
        readUntil([&text](const std::string& output) { return output.find(text) != std::string::npos; });
        ASSERT_NE(result_.output.find(text), std::string::npos) << result_.output;
    }

    ToolResult finish() {
        readUntil([](const std::string&) { return false; });
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        result_.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return result_;
    }

    void stop(int signal) const { ::kill(pid_, signal); }

    // The reader goes away, as when the window that started the run is closed.
    void closeOutput() { closeEnd(0); }

private:
    static std::vector<char*> pointersTo(const std::vector<std::string>& strings) {
        std::vector<char*> pointers;
        for (const std::string& text : strings)
            pointers.push_back(const_cast<char*>(text.c_str()));
        pointers.push_back(nullptr);
        return pointers;
    }

    void closeErrors() { closeEnd(1); }

    void closeEnd(int end) {
        if (readEnds_[end] >= 0)
            close(readEnds_[end]);
        readEnds_[end] = -1;
    }

    void readSome() {
        pollfd polled[2] = {{readEnds_[0], POLLIN, 0}, {readEnds_[1], POLLIN, 0}};
        if (poll(polled, 2, -1) < 0)
            return;
        std::string* targets[2] = {&result_.output, &result_.errors};
        for (int i = 0; i < 2; ++i) {
            if (polled[i].revents == 0)
                continue;
            char buffer[512];
            const ssize_t count = read(readEnds_[i], buffer, sizeof buffer);
            if (count > 0)
                targets[i]->append(buffer, static_cast<std::size_t>(count));
            else
                closeEnd(i);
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
        return SimulatorProcess(arguments, {environment()}).finish();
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
            SimulatorProcess({"--port", port, "read_mac"}, {environment("instant", "SIM1;SIM9")}).finish();
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_NE(result.output.find("A fatal error occurred: failed to connect"), std::string::npos) << result.output;
        EXPECT_LT(cutIntoLines(result.output).size(), 7u) << result.output;
        EXPECT_FALSE(fs::exists(chips_ / (std::string("port-") + port))) << "a chip was made";
    }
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
    std::set<fs::path> lockFiles;
    for (const auto& entry : fs::directory_iterator(chips_)) {
        EXPECT_EQ(entry.path().filename().string().rfind("port-", 0), 0u) << entry.path();
        if (entry.is_directory())
            chipFolders.insert(entry.path());
        else
            lockFiles.insert(fs::path(entry.path()).replace_extension());
    }
    EXPECT_EQ(chipFolders.size(), ports.size()) << "two ports share a chip";
    EXPECT_EQ(lockFiles, chipFolders) << "each chip's lock file sits beside its folder";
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

TEST_F(SimulatorTest, BackupLeavesTheUsersPartialFileAlone) {
    const fs::path backup = sandbox_ / "backup.bin";
    const fs::path partial = sandbox_ / "backup.bin.partial";
    writeFileContents(partial, "the user's own file");
    writeImages({{"0x0", image("blink.bin", patternedBytes(0x10000, 1))}});

    runExpectingSuccess({"--port", "SIM0", "read_flash", "0x0", "0x10000", backup.string()});
    EXPECT_EQ(fileContents(backup), patternedBytes(0x10000, 1));
    EXPECT_EQ(run({"--port", "SIM0", "read_flash", "0x0", "0x400001", backup.string()}).exitCode, 2);
    EXPECT_EQ(fileContents(partial), "the user's own file");
}

// A backup is stopped mid-read, while the run waits for its reader: the target keeps its old bytes, and
// every way of stopping that the run can see also leaves no file of its own behind.
TEST_F(SimulatorTest, BackupStoppedMidwayLeavesTheTargetAsItWas) {
    struct Case {
        const char* name;
        std::function<void(SimulatorProcess&)> stop;
        bool runSeesIt;
    };
    const Case cases[] = {
        {"killed", [](SimulatorProcess& run) { run.stop(SIGKILL); }, false},
        {"terminated", [](SimulatorProcess& run) { run.stop(SIGTERM); }, true},
        {"interrupted", [](SimulatorProcess& run) { run.stop(SIGINT); }, true},
        {"hung up", [](SimulatorProcess& run) { run.stop(SIGHUP); }, true},
        {"its reader gone", [](SimulatorProcess& run) { run.closeOutput(); }, true},
    };
    const fs::path backup = sandbox_ / "backup.bin";
    runExpectingSuccess({"--port", "SIM0", "read_mac"});
    for (const Case& stopped : cases) {
        SCOPED_TRACE(stopped.name);
        writeFileContents(backup, "old backup");
        const std::set<fs::path> before = everythingUnder(sandbox_);
        SimulatorProcess reading({"--port", "SIM0", "read_flash", "0x0", "0x400000", backup.string()},
                                 {environment(), true});
        reading.readUntilOutputHas("4096 (0 %)");
        stopped.stop(reading);
        EXPECT_NE(reading.finish().exitCode, 0);
        EXPECT_EQ(fileContents(backup), "old backup");
        if (stopped.runSeesIt) {
            EXPECT_EQ(everythingUnder(sandbox_), before);
        }
        for (const fs::path& left : everythingUnder(sandbox_))
            if (before.count(left) == 0)
                fs::remove(left);
    }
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

TEST_F(SimulatorTest, BackupIntoAnUnwritableFolderFailsAndLeavesNoFile) {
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
        SimulatorProcess({"--port", "SIM0", "read_flash", "0x0", "0x1000", backup}, launch).finish();
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.output.find("A fatal error occurred: cannot write " + backup.string() + ": Permission denied"),
              std::string::npos)
        << result.output;
    EXPECT_TRUE(fs::is_empty(folder));
    fs::permissions(folder, fs::perms::owner_all);
}

// As on a full disk: no file may grow past 1 MiB, so the new chip's flash cannot be written.
void limitFileSizes() {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{0x100000, 0x100000};
    setrlimit(RLIMIT_FSIZE, &limit);
}

TEST_F(SimulatorTest, NewChipThatCannotBeWrittenLeavesNothingBehind) {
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

enum class Outcome { Succeeds, FindsThePortBusy, SucceedsOrFindsThePortBusy };

struct PortRun {
    const char* port;
    unsigned imagePattern; // 0: a read_mac run; otherwise a write_flash run of a whole flash of this pattern
    Outcome outcome;
};

struct ConcurrencyCase {
    const char* name;
    // The first run is held mid-write, waiting for its reader, until the others have ended.
    bool firstRunHeld;
    std::vector<PortRun> runs;
};

void PrintTo(const ConcurrencyCase& concurrency, std::ostream* out) {
    *out << concurrency.name;
}

class ConcurrentRunsTest : public SimulatorTest, public ::testing::WithParamInterface<ConcurrencyCase> {
protected:
    std::vector<std::string> argumentsOf(const PortRun& portRun) const {
        if (portRun.imagePattern == 0)
            return {"--port", portRun.port, "read_mac"};
        const fs::path file = image("image-" + std::to_string(portRun.imagePattern) + ".bin",
                                    patternedBytes(kFlashBytes, portRun.imagePattern));
        return {"--baud", "115200", "--port", portRun.port, "write_flash", "0x0", file.string()};
    }

    static void expectOutcome(const ToolResult& result, Outcome outcome) {
        const bool busy = result.exitCode == 2 && result.output.find("Device or resource busy") != std::string::npos &&
                          cutIntoLines(result.output).size() == 3;
        if (outcome == Outcome::Succeeds)
            EXPECT_EQ(result.exitCode, 0) << result.output;
        else if (outcome == Outcome::FindsThePortBusy)
            EXPECT_TRUE(busy) << result.output;
        else
            EXPECT_TRUE(result.exitCode == 0 || busy) << result.output;
    }

    // Every chip is whole, and a chip that a run wrote holds exactly that run's image: at most one write
    // on a port succeeds.
    void expectEachChipWhole(const std::vector<PortRun>& portRuns, const std::vector<ToolResult>& results) const {
        std::map<std::string, std::vector<unsigned>> writtenPatterns;
        for (std::size_t i = 0; i < portRuns.size(); ++i) {
            std::vector<unsigned>& written = writtenPatterns[portRuns[i].port];
            if (portRuns[i].imagePattern != 0 && results[i].exitCode == 0)
                written.push_back(portRuns[i].imagePattern);
        }
        for (const auto& [port, written] : writtenPatterns) {
            SCOPED_TRACE(port);
            const fs::path folder = chips_ / ("port-" + port);
            EXPECT_FALSE(fs::exists(fs::path(folder).concat(".new")));
            ASSERT_EQ(fs::file_size(folder / "flash.bin"), kFlashBytes);
            const std::string flash = readBackFrom(port);
            ASSERT_LE(written.size(), 1u);
            if (!written.empty()) {
                EXPECT_TRUE(flash == patternedBytes(kFlashBytes, written.front())) << "the flash holds a mix";
            }
        }
    }

    std::string readBackFrom(const std::string& port) const {
        const fs::path file = sandbox_ / "read-back.bin";
        runExpectingSuccess({"--port", port, "read_flash", "0", std::to_string(kFlashBytes), file});
        return fileContents(file);
    }
};

TEST_P(ConcurrentRunsTest, EachPortServesOneRunAtATime) {
    const ConcurrencyCase& concurrency = GetParam();
    std::vector<std::unique_ptr<SimulatorProcess>> runs;
    for (const PortRun& portRun : concurrency.runs) {
        const bool held = concurrency.firstRunHeld && runs.empty();
        runs.push_back(std::make_unique<SimulatorProcess>(argumentsOf(portRun), Launch{environment(), held}));
        if (held)
            runs.back()->readUntilOutputHas("Writing at ");
    }
    std::vector<ToolResult> results(runs.size());
    // The held run last: it may go on only once the others are done.
    for (std::size_t i = runs.size(); i-- > 0;)
        results[i] = runs[i]->finish();

    for (std::size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE("run " + std::to_string(i));
        expectOutcome(results[i], concurrency.runs[i].outcome);
    }
    EXPECT_TRUE(
        std::any_of(results.begin(), results.end(), [](const ToolResult& result) { return result.exitCode == 0; }));
    expectEachChipWhole(concurrency.runs, results);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConcurrentRunsTest,
    ::testing::Values(
        ConcurrencyCase{
            "TwoWritesOnOnePort", true, {{"SIM0", 1, Outcome::Succeeds}, {"SIM0", 7, Outcome::FindsThePortBusy}}},
        ConcurrencyCase{"TwentyFirstUsesOfANewPort", false,
                        std::vector<PortRun>(20, {"SIM0", 0, Outcome::SucceedsOrFindsThePortBusy})},
        ConcurrencyCase{"WritesOnTwoPorts", true, {{"SIM0", 1, Outcome::Succeeds}, {"SIM1", 7, Outcome::Succeeds}}}),
    [](const auto& info) { return std::string(info.param.name); });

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
