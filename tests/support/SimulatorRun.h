#pragma once

// The simulated flashing tool run as a child process, the way the window runs the real one: its output and
// errors read apart, its exit status, and a folder of its own for each test.

#include "console/ToolOutput.h"
#include "tests/support/Files.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

inline constexpr std::size_t kFlashBytes = 4 * 1024 * 1024;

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

// The run's lines, cut as the window cuts the tool's output.
inline std::vector<std::string> linesOf(const std::string& output) {
    std::vector<std::string> lines;
    for (const QByteArray& line : cutIntoLines(QByteArray::fromStdString(output)))
        lines.push_back(line.toStdString());
    return lines;
}

// Each test has a folder of its own, holding the chips' state folder and the files it writes and reads.
class SimulatorFixture : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(sandbox_.empty()); }

    // Runs take no time, and keep their chips in the test's own folder.
    std::vector<std::string> environment(const std::string& absentPorts = "") const {
        std::vector<std::string> variables;
        for (char** variable = environ; *variable != nullptr; ++variable)
            if (std::string(*variable).rfind("ESPTOOL_SIM_", 0) != 0)
                variables.emplace_back(*variable);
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
        runExpectingSuccess({"--port", port, "read_flash", std::to_string(address), std::to_string(length), file});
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
