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
    std::vector<TRunEnd> ends;
    size_t callsBeforeEnd = 0; // output calls made before the run's end came

    TOutputChunkEvent chunkHandler() {
        return [this](const char* chunk, int32_t count) {
            text += TShellCommandRunner::ChunkToString(chunk, count);
            counts.push_back(count);
            threads.push_back(std::this_thread::get_id());
        };
    }
    TRunEndEvent endHandler() {
        return [this](const TRunEnd& end) {
            ends.push_back(end);
            callsBeforeEnd = counts.size();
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
    }
};

// A run whose child cannot be started: Run reports it, its end says why, the handler gets the one count-0
// call, and nothing of the run is left.
inline void expectStartFailureThenOneEndCall(const std::string& line, const std::string& workingDirectory = "") {
    SCOPED_TRACE(line);
    DirectRun run(line);
    run.runner.WorkingDirectory = workingDirectory;

    EXPECT_NE(run.runner.Run(nullptr, true), 0);

    ASSERT_TRUE(run.runner.End.StartError.has_value());
    EXPECT_FALSE(run.runner.End.StartError->empty());
    EXPECT_FALSE(run.runner.End.Succeeded());
    EXPECT_THAT(run.recorder.counts, testing::ElementsAre(0));
    EXPECT_EQ(run.runner.Process, nullptr);
}
