#pragma once

// The simulated flashing tool run as a child process, the way the window runs the real one, with its output
// and its errors read apart. The system's part is in SimulatorProcess_posix.cpp or SimulatorProcess_win.cpp.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct ToolResult {
    int exitCode = -1;
    std::string output;
    std::string errors;
};

// How a run is started, beyond its arguments.
struct Launch {
    // The run's whole environment, "NAME=value" each.
    std::vector<std::string> environment;
    // The output pipe holds one page only: a run whose output is not read stops at a write, mid-way.
    bool narrowOutput = false;
    // POSIX only: called in the child before the tool starts; system calls only.
    void (*prepareChild)() = nullptr;
};

// One run of the simulator, started from ESPTOOL_SIM_PATH. Going away closes this side's pipes and waits for
// the run's end.
class SimulatorProcess {
public:
    SimulatorProcess(const std::vector<std::string>& arguments, const Launch& launch);
    ~SimulatorProcess();
    SimulatorProcess(const SimulatorProcess&) = delete;
    SimulatorProcess& operator=(const SimulatorProcess&) = delete;

    // Reads until the output so far satisfies `enough`, or both pipes have ended. Small reads, so that a run
    // with a narrow pipe is not drained further than needed.
    void readUntil(const std::function<bool(const std::string&)>& enough) {
        while (!enough(result_.output) && readSome()) {
        }
    }

    void readUntilOutputHas(const std::string& text) {
        readUntil([&text](const std::string& output) { return output.find(text) != std::string::npos; });
        ASSERT_NE(result_.output.find(text), std::string::npos) << result_.output;
    }

    ToolResult finish() {
        readUntil([](const std::string&) { return false; });
        result_.exitCode = waitForExit();
        return result_;
    }

    // Ends the run at once, in a way the run cannot see or answer.
    void kill();

    // The reader goes away, as when the window that started the run is closed.
    void closeOutput();

#ifndef _WIN32
    void stop(int signal) const;
#endif

private:
    // Adds what one of the pipes has to give; false once both have ended.
    bool readSome();
    // The exit status; -1 for a run that a signal ended.
    int waitForExit();

    struct Child;
    std::unique_ptr<Child> child_;
    ToolResult result_;
};

// This process's environment, "NAME=value" each.
std::vector<std::string> environmentOfThisProcess();
