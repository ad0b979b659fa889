#pragma once

#include "runner/ShellCommandRunner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

// Every call a handler received, in order.
struct Recorder {
    std::string text;
    std::vector<int32_t> counts;
    std::vector<std::thread::id> threads;
    std::vector<std::string> startErrors;
    std::vector<int32_t> termSignals;
    std::vector<int32_t> exitStatuses;
    size_t callsBeforeExitStatus = 0;       // output calls made before the exit status came
    size_t termSignalsBeforeExitStatus = 0; // term signals that came before the exit status

    TOutputChunkEvent chunkHandler() {
        return [this](const char* chunk, int32_t count) {
            text += TShellCommandRunner::ChunkToString(chunk, count);
            counts.push_back(count);
            threads.push_back(std::this_thread::get_id());
        };
    }
    TStartErrorEvent startErrorHandler() {
        return [this](const std::string& reason) { startErrors.push_back(reason); };
    }
    TTermSignalEvent termSignalHandler() {
        return [this](int32_t termSignal) {
            termSignals.push_back(termSignal);
            threads.push_back(std::this_thread::get_id());
        };
    }
    TExitStatusEvent exitStatusHandler() {
        return [this](int32_t exitStatus) {
            exitStatuses.push_back(exitStatus);
            callsBeforeExitStatus = counts.size();
            termSignalsBeforeExitStatus = termSignals.size();
            threads.push_back(std::this_thread::get_id());
        };
    }
    int endCalls() const { return static_cast<int>(std::count(counts.begin(), counts.end(), 0)); }
    bool ended() const { return endCalls() > 0; }
};

// A runner called directly, on the test's thread, its handlers recording.
struct DirectRun {
    TShellCommandRunner runner;
    Recorder recorder;

    explicit DirectRun(const std::string& line) {
        runner.CommandLine = line;
        runner.OnOutputChunk = recorder.chunkHandler();
        runner.OnStartError = recorder.startErrorHandler();
    }
};

// A run whose child cannot be started: Run reports it, the handlers get the reason and then the one count-0
// call, and nothing of the run is left.
inline void expectStartFailureThenOneEndCall(const std::string& line, const std::string& workingDirectory = "") {
    SCOPED_TRACE(line);
    DirectRun run(line);
    run.runner.WorkingDirectory = workingDirectory;

    EXPECT_EQ(run.runner.Run(nullptr, true), TShellCommandRunner::kNotStarted);

    ASSERT_EQ(run.recorder.startErrors.size(), 1u);
    EXPECT_FALSE(run.recorder.startErrors.front().empty());
    EXPECT_THAT(run.recorder.counts, testing::ElementsAre(0));
    EXPECT_EQ(run.runner.Process, nullptr);
}
