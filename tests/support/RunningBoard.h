#pragma once

#include "tests/support/SimulatorProcess.h"

#include <csignal>
#include <memory>
#include <string>
#include <vector>

// The simulated board running as a child (`esptool-sim board NAME ...`), once it has plugged its port in; stopped
// outright when the object goes away, whatever the test did.
class RunningBoard {
public:
    RunningBoard(const std::vector<std::string>& arguments, const std::vector<std::string>& environment)
        : process_(std::make_unique<SimulatorProcess>(arguments, Launch{environment})) {
        process_->readUntilOutputHas("plugged in");
    }
    ~RunningBoard() {
        if (process_)
            process_->kill();
    }
    RunningBoard(const RunningBoard&) = delete;
    RunningBoard& operator=(const RunningBoard&) = delete;

    // Stops it as a user does, and waits for its end.
    ToolResult stop(int signal) {
        process_->stop(signal);
        const ToolResult result = process_->finish();
        process_.reset();
        return result;
    }

private:
    std::unique_ptr<SimulatorProcess> process_;
};
