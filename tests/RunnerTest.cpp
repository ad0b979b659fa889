#include "platform/CommandLine.h"
#include "runner/ShellCommandRunner.h"
#include "tests/support/HelperPrograms.h"
#include "tests/support/Pattern.h"
#include "tests/support/RunRecorder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using testing::Each;
using testing::ElementsAre;

constexpr auto kSafetyNet = std::chrono::seconds(30);

std::string commandLine(const std::string& helper, const std::vector<std::string>& arguments = {}) {
    return joinCommandLine(helperProgram(helper), arguments);
}

// Sizes around the buffer and beyond the pipe's capacity; the child exits right after its one write, so
// what the pipe still holds then arrives through the drain.
struct ByteCountCase {
    int32_t count;
    int32_t exitStatus;
    friend std::ostream& operator<<(std::ostream& out, const ByteCountCase& c) {
        return out << c.count << " bytes, exit " << c.exitStatus;
    }
};

class RunnerDeliversOutput : public testing::TestWithParam<ByteCountCase> {};

TEST_P(RunnerDeliversOutput, InOrderInChunksOfAtMostTheBufferThenOneEndCall) {
    const ByteCountCase c = GetParam();
    DirectRun run(commandLine("write_bytes", {std::to_string(c.count), std::to_string(c.exitStatus)}));
    std::ostringstream copy;

    EXPECT_EQ(run.runner.Run(&copy, true), c.exitStatus);

    ASSERT_FALSE(run.recorder.counts.empty());
    EXPECT_EQ(run.recorder.counts.back(), 0);
    EXPECT_EQ(run.recorder.endCalls(), 1);
    const std::vector<int32_t> chunks(run.recorder.counts.begin(), run.recorder.counts.end() - 1);
    EXPECT_THAT(chunks, Each(testing::AllOf(testing::Ge(1), testing::Le(4096))));
    EXPECT_TRUE(run.recorder.text == patternBytes(0, static_cast<size_t>(c.count))) << "output lost or reordered";
    EXPECT_EQ(run.runner.BytesRead, c.count);
    EXPECT_EQ(run.runner.ExitStatus, c.exitStatus);
    EXPECT_TRUE(copy.str() == run.recorder.text);
    EXPECT_EQ(run.runner.Process, nullptr);
}

INSTANTIATE_TEST_SUITE_P(ByteCounts, RunnerDeliversOutput,
                         testing::Values(ByteCountCase{0, 0}, ByteCountCase{1, 0}, ByteCountCase{4096, 3},
                                         ByteCountCase{4097, 0}, ByteCountCase{300000, 1}),
                         [](const auto& info) { return "Bytes" + std::to_string(info.param.count); });

TEST(RunnerTest, MergesStandardErrorInWriteOrder) {
    DirectRun run(commandLine("alternate_streams", {"200"}));

    run.runner.Run(nullptr, true);

    std::string expected;
    for (int i = 0; i < 200; ++i)
        expected += std::to_string(i) + (i % 2 == 1 ? " stderr\n" : " stdout\n");
    EXPECT_EQ(run.recorder.text, expected);
}

TEST(RunnerTest, RunCalledDirectlyMakesEveryCallOnTheCallingThread) {
    DirectRun run(commandLine("alternate_streams", {"10"}));

    run.runner.Run(nullptr, true);

    EXPECT_EQ(run.recorder.endCalls(), 1);
    EXPECT_THAT(run.recorder.threads, Each(std::this_thread::get_id()));
}

TEST(RunnerTest, RunWithoutWaitingReadsNothingAndReportsZero) {
    DirectRun run(commandLine("write_bytes", {"10", "5"}));

    EXPECT_EQ(run.runner.Run(nullptr, false), 0);

    EXPECT_TRUE(run.recorder.counts.empty());
    EXPECT_EQ(run.runner.ExitStatus, 0);
    EXPECT_EQ(run.runner.Process, nullptr);
}

TEST(RunnerTest, CanRunAgainFromAFreshCount) {
    DirectRun run(commandLine("write_bytes", {"5000"}));

    run.runner.Run(nullptr, true);
    run.runner.CommandLine = commandLine("write_bytes", {"7"});
    run.runner.Run(nullptr, true);

    EXPECT_EQ(run.runner.BytesRead, 7);
    EXPECT_EQ(run.recorder.endCalls(), 2);
}

TEST(RunnerTest, ChunkToStringCopiesExactlyCountBytes) {
    const char bytes[] = {'a', '\0', 'b', '\0', 'c'};

    EXPECT_EQ(TShellCommandRunner::ChunkToString(bytes, 0), "");
    EXPECT_EQ(TShellCommandRunner::ChunkToString(bytes, 5), std::string(bytes, 5));
    EXPECT_EQ(TShellCommandRunner::ChunkToString(bytes, 5).size(), 5u);
    EXPECT_EQ(TShellCommandRunner::ChunkToString(bytes, 2), std::string("a\0", 2));
}

// A handler that raises an error on the chunk call or on the end call.
struct ThrowingCase {
    const char* name;
    bool onChunk;
    friend std::ostream& operator<<(std::ostream& out, const ThrowingCase& c) { return out << c.name; }
};

class RunnerSurvivesThrowingHandler : public testing::TestWithParam<ThrowingCase> {};

TEST_P(RunnerSurvivesThrowingHandler, EndsTheRunExactlyOnceThenRaisesTheError) {
    DirectRun run(commandLine("write_bytes", {"20000"}));
    const bool onChunk = GetParam().onChunk;
    int endCalls = 0;
    int32_t delivered = 0;
    run.runner.OnOutputChunk = [&](const char*, int32_t count) {
        delivered += count;
        endCalls += count == 0 ? 1 : 0;
        if ((count > 0) == onChunk)
            throw std::runtime_error("handler failed");
    };

    EXPECT_THROW(run.runner.Run(nullptr, true), std::runtime_error);

    EXPECT_EQ(endCalls, 1);
    EXPECT_EQ(delivered, 20000);
    EXPECT_EQ(run.runner.Process, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Calls, RunnerSurvivesThrowingHandler,
                         testing::Values(ThrowingCase{"OnChunk", true}, ThrowingCase{"OnEnd", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The worker thread, with this test's thread as the UI thread serving its hand-overs.
class RunnerThreadTest : public testing::Test {
protected:
    std::promise<void> freed;
    Recorder recorder;

    // Reports when the thread object has freed itself.
    class WatchedThread : public TShellCommandRunnerThread {
    public:
        explicit WatchedThread(std::promise<void>& freed) : freed_(freed) {}
        ~WatchedThread() override { freed_.set_value(); }

    private:
        std::promise<void>& freed_;
    };

    void SetUp() override { setUiWakeUp(nullptr); }

    void serveHandOversUntilTheEnd() {
        const auto deadline = std::chrono::steady_clock::now() + kSafetyNet;
        while (!recorder.ended() && std::chrono::steady_clock::now() < deadline)
            CheckSynchronize(100);
    }

    bool threadFreed() { return freed.get_future().wait_for(kSafetyNet) == std::future_status::ready; }

    void start(const std::string& line, bool withHandlers) {
        auto* thread = new WatchedThread(freed);
        thread->SetCommandLine(line);
        if (withHandlers) {
            thread->OnOutputChunk = recorder.chunkHandler();
            thread->OnStartError = recorder.startErrorHandler();
        }
        thread->Start();
    }
};

TEST_F(RunnerThreadTest, HandsEveryCallOverToTheUiThreadThenFreesItself) {
    start(commandLine("write_bytes", {"10000"}), true);

    serveHandOversUntilTheEnd();

    EXPECT_TRUE(recorder.text == patternBytes(0, 10000));
    EXPECT_EQ(recorder.endCalls(), 1);
    EXPECT_EQ(recorder.counts.back(), 0);
    EXPECT_THAT(recorder.threads, Each(std::this_thread::get_id()));
    EXPECT_TRUE(threadFreed());
}

TEST_F(RunnerThreadTest, HandsAStartErrorOverBeforeTheEndCall) {
    start("", true);

    serveHandOversUntilTheEnd();

    EXPECT_EQ(recorder.startErrors.size(), 1u);
    EXPECT_THAT(recorder.counts, ElementsAre(0));
    EXPECT_TRUE(threadFreed());
}

TEST_F(RunnerThreadTest, WithoutAHandlerRunsItsChildToTheEndSilently) {
    // More than the pipe holds: the child ends only if its output is read.
    start(commandLine("write_bytes", {"300000"}), false);

    EXPECT_TRUE(threadFreed());
    EXPECT_FALSE(CheckSynchronize());
}

} // namespace
