/*
 * Runs small helper programs through TShellCommandRunner, first directly and then on its worker
 * thread, and checks what the handlers receive. The output arrives as calls with a positive count,
 * in the order written, and a single call with count 0 ends the run. A direct run makes these
 * calls on the calling thread. The worker hands them over to the UI thread, here the test's own,
 * which must keep calling CheckSynchronize for them to arrive. The worker object frees itself
 * after the run, so these tests also wait for its destruction.
 */
#include "platform/CommandLine.h"
#include "platform/StopSteps.h"
#include "runner/ShellCommandRunner.h"
#include "tests/support/ChildProcesses.h"
#include "tests/support/HelperPrograms.h"
#include "tests/support/Pattern.h"
#include "tests/support/RunRecorder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using testing::Each;
using testing::ElementsAre;

// The longest a wait may last. The waits return as soon as the awaited thing happens, so the full
// time is spent only when a test is about to fail.
constexpr auto kSafetyNet = std::chrono::seconds(30);

std::string commandLine(const std::string& helper, const std::vector<std::string>& arguments = {}) {
    return joinCommandLine(helperProgram(helper), arguments);
}

// Sizes around the buffer and beyond the pipe's capacity; the child exits right after its one write, so
// what the pipe still holds then arrives through the drain.
struct ByteCountCase {
    int32_t count;
    int32_t exitStatus;
    // Lets GoogleTest print the case in words when it fails.
    friend std::ostream& operator<<(std::ostream& out, const ByteCountCase& c) {
        return out << c.count << " bytes, exit " << c.exitStatus;
    }
};

class RunnerDeliversOutput : public testing::TestWithParam<ByteCountCase> {};

TEST_P(RunnerDeliversOutput, InOrderInChunksOfAtMostTheBufferThenOneEndCall) {
    const ByteCountCase c = GetParam();
    DirectRun run(commandLine("write_bytes", {std::to_string(c.count), std::to_string(c.exitStatus)}));
    std::ostringstream copy;
    // None of the cases exits with -1, so the value would show that the end call never came.
    int32_t exitStatusAtTheEndCall = -1;
    // The recorder's handler is copied into the new one before the assignment, so the new handler
    // wraps it and does not call itself.
    run.runner.OnOutputChunk = [&run, &exitStatusAtTheEndCall, record = run.runner.OnOutputChunk](const char* chunk,
                                                                                                  int32_t count) {
        record(chunk, count);
        // Read inside the handler, because the exit status must already be known when the end call
        // is made.
        if (count == 0)
            exitStatusAtTheEndCall = run.runner.ExitStatus;
    };

    EXPECT_EQ(run.runner.Run(&copy, true), c.exitStatus);

    ASSERT_FALSE(run.recorder.counts.empty());
    EXPECT_EQ(run.recorder.counts.back(), 0);
    EXPECT_EQ(run.recorder.endCalls(), 1);
    // Leaves out the last count, the 0 of the end call; the assertion above keeps this from
    // running on an empty list. Any further 0 would fail the lower bound of 1.
    const std::vector<int32_t> chunks(run.recorder.counts.begin(), run.recorder.counts.end() - 1);
    EXPECT_THAT(chunks, Each(testing::AllOf(testing::Ge(1), testing::Le(4096))));
    // Compared inside EXPECT_TRUE so that a failure does not print up to 300000 bytes.
    EXPECT_TRUE(run.recorder.text == patternBytes(0, static_cast<size_t>(c.count))) << "output lost or reordered";
    EXPECT_EQ(run.runner.BytesRead, c.count);
    EXPECT_EQ(run.runner.ExitStatus, c.exitStatus);
    EXPECT_EQ(run.runner.End.TermSignal, 0);
    EXPECT_EQ(exitStatusAtTheEndCall, c.exitStatus);
    EXPECT_TRUE(copy.str() == run.recorder.text);
    EXPECT_EQ(run.runner.Process, nullptr);
}

// 0 bytes gives the end call alone, 4096 is the largest chunk allowed, and 4097 needs at least two
// chunks. The exit statuses 3 and 1 show that a failing child's output arrives in full as well.
INSTANTIATE_TEST_SUITE_P(ByteCounts, RunnerDeliversOutput,
                         testing::Values(ByteCountCase{0, 0}, ByteCountCase{1, 0}, ByteCountCase{4096, 3},
                                         ByteCountCase{4097, 0}, ByteCountCase{300000, 1}),
                         [](const auto& info) { return "Bytes" + std::to_string(info.param.count); });

TEST(RunnerTest, MergesStandardErrorInWriteOrder) {
    DirectRun run(commandLine("alternate_streams", {"200"}));

    run.runner.Run(nullptr, true);

    std::string expected;
    // Odd numbers go to standard error: "0 stdout", "1 stderr", "2 stdout" and so on. The order
    // between the two streams survives only if both are written to the same pipe.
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
    // The child exits with 5, but a run that does not wait cannot know that and reports 0. The 0
    // says nothing about how the child ended.
    DirectRun run(commandLine("write_bytes", {"10", "5"}));

    EXPECT_EQ(run.runner.Run(nullptr, false), 0);

    EXPECT_TRUE(run.recorder.counts.empty());
    EXPECT_EQ(run.runner.ExitStatus, 0);
    EXPECT_EQ(run.runner.Process, nullptr);
}

TEST(RunnerTest, CanRunAgainFromAFreshCount) {
    DirectRun run(commandLine("write_bytes", {"5000"}));

    run.runner.Run(nullptr, true);
    // The same runner object is used again with another command. BytesRead must be 7 and not 5007,
    // while the recorder goes on counting and so sees two end calls.
    run.runner.CommandLine = commandLine("write_bytes", {"7"});
    run.runner.Run(nullptr, true);

    EXPECT_EQ(run.runner.BytesRead, 7);
    EXPECT_EQ(run.recorder.endCalls(), 2);
}

struct EnvironmentCase {
    const char* name;
    TEnvironmentOverrides overrides;
    std::vector<std::string> expected;
};

TEST(RunnerTest, ChildGetsThisEnvironmentWithTheOverridesInPlace) {
    // Fixes the three variables whatever the machine has set. NO_COLOR is removed, so the first
    // case can show that it is absent, and the value "a b=c" holds a blank and a second equals
    // sign that must reach the child unchanged.
    const ScopedEnvironmentVariable term("TERM", "xterm-256color");
    const ScopedEnvironmentVariable noColor("NO_COLOR", std::nullopt);
    const ScopedEnvironmentVariable passed("FLASHDOCK_PASSED", "a b=c");
    const std::vector<EnvironmentCase> cases = {
        {"no overrides", {}, {"FLASHDOCK_PASSED=a b=c", "TERM=xterm-256color"}},
        {"plain text", {{"TERM", "dumb"}, {"NO_COLOR", "1"}}, {"FLASHDOCK_PASSED=a b=c", "NO_COLOR=1", "TERM=dumb"}},
    };
    for (const EnvironmentCase& c : cases) {
        SCOPED_TRACE(c.name);
        DirectRun run(commandLine("print_environment"));
        // Set before the run, because the child gets its environment when it is started.
        run.runner.EnvironmentOverrides = c.overrides;

        EXPECT_EQ(run.runner.Run(nullptr, true), 0);

        EXPECT_EQ(variablesNamed(run.recorder.text, {"TERM", "NO_COLOR", "FLASHDOCK_PASSED"}), c.expected);
    }
}

TEST(RunnerTest, ChunkToStringCopiesExactlyCountBytes) {
    // The zero bytes inside matter: a conversion that took the chunk for a C string would stop
    // after "a" and return one byte instead of five.
    const char bytes[] = {'a', '\0', 'b', '\0', 'c'};

    EXPECT_EQ(TShellCommandRunner::ChunkToString(bytes, 0), "");
    EXPECT_EQ(TShellCommandRunner::ChunkToString(bytes, 5), std::string(bytes, 5));
    EXPECT_EQ(TShellCommandRunner::ChunkToString(bytes, 5).size(), 5u);
    EXPECT_EQ(TShellCommandRunner::ChunkToString(bytes, 2), std::string("a\0", 2));
}

// A handler that raises an error on the chunk call or on the end call.
struct ThrowingCase {
    const char* name;
    // True makes the handler throw on the chunk calls, false on the end call.
    bool onChunk;
    friend std::ostream& operator<<(std::ostream& out, const ThrowingCase& c) { return out << c.name; }
};

class RunnerSurvivesThrowingHandler : public testing::TestWithParam<ThrowingCase> {};

TEST_P(RunnerSurvivesThrowingHandler, EndsTheRunExactlyOnceThenRaisesTheError) {
    // With at most 4096 bytes in a chunk, 20000 bytes need five calls or more, so there is output
    // left to deliver after the first error.
    DirectRun run(commandLine("write_bytes", {"20000"}));
    const bool onChunk = GetParam().onChunk;
    int endCalls = 0;
    int32_t delivered = 0;
    run.runner.OnOutputChunk = [&](const char*, int32_t count) {
        // Counted before the throw, so a call that fails is counted too. The total of 20000 shows
        // that the handler goes on being called after it has thrown.
        delivered += count;
        endCalls += count == 0 ? 1 : 0;
        // With onChunk true this holds for each call with a positive count; with onChunk false it
        // holds only for the call with count 0.
        if ((count > 0) == onChunk)
            throw std::runtime_error("handler failed");
    };

    EXPECT_THROW(run.runner.Run(nullptr, true), std::runtime_error);

    // The error belongs to the handler and not to the run: the child counts as started and keeps
    // its own status 0.
    EXPECT_TRUE(run.runner.End.Started());
    EXPECT_EQ(run.runner.ExitStatus, 0);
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
    // Must be declared after the promise, from which it is initialised.
    std::future<void> freedSignal = freed.get_future();
    Recorder recorder;

    // Reports when the thread object has freed itself.
    class WatchedThread : public TShellCommandRunnerThread {
    public:
        explicit WatchedThread(std::promise<void>& freed) : freed_(freed) {}
        // The destructor is the only sign of the thread's end that a test can wait for, since the
        // object itself is gone afterwards. It uses the fixture's promise, so a test should see
        // this signal before its fixture goes.
        ~WatchedThread() override { freed_.set_value(); }

    private:
        std::promise<void>& freed_;
    };

    // Sets no wake-up function: the tests ask for hand-overs themselves by calling
    // CheckSynchronize in a loop.
    void SetUp() override { setUiWakeUp(nullptr); }

    // Whether it happened before the safety net ran out.
    bool serveHandOversUntil(const std::function<bool()>& happened) {
        const auto deadline = std::chrono::steady_clock::now() + kSafetyNet;
        while (!happened() && std::chrono::steady_clock::now() < deadline)
            CheckSynchronize(100);
        // Asked once more after the loop, so that something that happened in the last round still
        // counts although the time is up.
        return happened();
    }

    // Whether the end call came.
    bool serveHandOversUntilTheEnd() {
        return serveHandOversUntil([this] { return recorder.ended(); });
    }

    // Also the hand-overs that come after the end call.
    void serveHandOversUntilFreed() {
        const auto deadline = std::chrono::steady_clock::now() + kSafetyNet;
        // Waiting for zero seconds only looks at the future. The loop cannot stop at the end call,
        // because a handler's error is handed over after it.
        while (freedSignal.wait_for(std::chrono::seconds(0)) != std::future_status::ready &&
               std::chrono::steady_clock::now() < deadline)
            CheckSynchronize(10);
    }

    // Blocks without serving hand-overs. Call it only when no more are expected, or the worker may
    // wait for this thread until the time runs out.
    bool threadFreed() { return freedSignal.wait_for(kSafetyNet) == std::future_status::ready; }

    WatchedThread& create(const std::string& line) {
        // Nobody deletes the object here: it frees itself after its run, so the returned reference
        // must not be used once the run is over.
        auto* thread = new WatchedThread(freed);
        thread->SetCommandLine(line);
        return *thread;
    }

    void start(const std::string& line, bool withHandlers) {
        WatchedThread& thread = create(line);
        // The handlers are set before Start, because the worker may need them at once. Without
        // them both stay unset.
        if (withHandlers) {
            thread.OnOutputChunk = recorder.chunkHandler();
            thread.OnRunEnd = recorder.endHandler();
        }
        thread.Start();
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
    // An empty command line names no program, so the start fails. The handlers still get the full
    // ending: the reason through OnRunEnd, then a single call with count 0.
    start("", true);

    serveHandOversUntilTheEnd();

    ASSERT_EQ(recorder.ends.size(), 1u);
    EXPECT_TRUE(recorder.ends.front().StartError.has_value());
    EXPECT_THAT(recorder.counts, ElementsAre(0));
    EXPECT_TRUE(threadFreed());
}

struct ExitStatusCase {
    const char* name;
    int32_t exitStatus;
    friend std::ostream& operator<<(std::ostream& out, const ExitStatusCase& c) { return out << c.name; }
};

// Uses WithParamInterface because RunnerThreadTest already derives from testing::Test;
// TestWithParam would bring in that base a second time.
class RunnerThreadHandsOverTheExitStatus : public RunnerThreadTest,
                                           public testing::WithParamInterface<ExitStatusCase> {};

TEST_P(RunnerThreadHandsOverTheExitStatus, JustBeforeTheEndCall) {
    const ExitStatusCase c = GetParam();
    start(commandLine("write_bytes", {"10000", std::to_string(c.exitStatus)}), true);

    ASSERT_TRUE(serveHandOversUntilTheEnd());

    ASSERT_EQ(recorder.ends.size(), 1u);
    const TRunEnd& end = recorder.ends.front();
    EXPECT_EQ(end.ExitStatus, c.exitStatus);
    EXPECT_EQ(end.Succeeded(), c.exitStatus == 0);
    EXPECT_FALSE(end.StartError.has_value());
    EXPECT_FALSE(end.StatusUnreadable);
    // With three chunks, for example, there are four counts including the final 0, and three calls
    // must have come before OnRunEnd. So it runs after the last chunk and before the end call.
    EXPECT_EQ(recorder.callsBeforeEnd, recorder.counts.size() - 1) << "not right before the end call";
    // A child that ends by itself with a signal's status was not stopped by the signal.
    EXPECT_EQ(end.TermSignal, 0);
    EXPECT_EQ(recorder.endCalls(), 1);
    EXPECT_THAT(recorder.threads, Each(std::this_thread::get_id()));
    EXPECT_TRUE(threadFreed());
}

INSTANTIATE_TEST_SUITE_P(Runs, RunnerThreadHandsOverTheExitStatus,
                         testing::Values(ExitStatusCase{"Success", 0}, ExitStatusCase{"Failure", 2},
                                         ExitStatusCase{"FailureWithAKilledChildsStatus", 137}),
                         [](const auto& info) { return std::string(info.param.name); });

// A tool that leaves a background process behind, which holds the output pipe open for minutes.
TEST_F(RunnerThreadTest, EndsOnceTheChildHasEndedThoughABackgroundProcessHoldsThePipe) {
    // The helper first prints the id of the process it leaves behind on a line of its own, then
    // 300000 pattern bytes, and exits with 3.
    start(commandLine("leave_background_child", {"300000", "3"}), true);

    // Kept before the background process is killed: its death closes the pipe, and after that even
    // a run that had wrongly waited would end.
    const bool ended = serveHandOversUntilTheEnd();
    const size_t idEnd = recorder.text.find('\n');
    ASSERT_NE(idEnd, std::string::npos);
    // Killed ahead of the remaining checks, so that a failure there does not leave the process
    // behind.
    killProcess(std::stol(recorder.text.substr(0, idEnd)));
    serveHandOversUntilTheEnd(); // a run that waited for the background process ends now

    EXPECT_TRUE(ended) << "the run waited for the background process";
    EXPECT_TRUE(recorder.text.substr(idEnd + 1) == patternBytes(0, 300000)) << "output lost";
    ASSERT_EQ(recorder.ends.size(), 1u);
    EXPECT_EQ(recorder.ends.front().ExitStatus, 3);
    EXPECT_EQ(recorder.endCalls(), 1);
    EXPECT_TRUE(threadFreed());
}

// A tool stopped from the UI thread while the worker hands its output over or waits for more. The run ends as
// usual, with what the tool wrote before the stop, and says it was stopped. Each tool would run for minutes.
struct StopDuringRunCase {
    const char* name;
    std::string line;
    // A test on the text and not a fixed text, because how much arrives depends on when the stop
    // takes effect.
    std::function<bool(const std::string&)> outputBeforeTheStop;
    friend std::ostream& operator<<(std::ostream& out, const StopDuringRunCase& c) { return out << c.name; }
};

class RunnerThreadStopsTheRun : public RunnerThreadTest, public testing::WithParamInterface<StopDuringRunCase> {};

TEST_P(RunnerThreadStopsTheRun, WithTheOutputBeforeTheStopAndEndsSayingSo) {
    const StopDuringRunCase& c = GetParam();
    WatchedThread& thread = create(c.line);
    thread.OnOutputChunk = recorder.chunkHandler();
    thread.OnRunEnd = recorder.endHandler();
    thread.Start();

    // The first output proves that the tool is running, so the stop falls into the run and not
    // before its start.
    ASSERT_TRUE(serveHandOversUntil([this] { return !recorder.text.empty(); }));
    thread.RequestStop();
    // Asked twice on purpose: the second request must not lead to a second end.
    thread.RequestStop();
    ASSERT_TRUE(serveHandOversUntilTheEnd()) << "the stop did not end the run";

    EXPECT_TRUE(c.outputBeforeTheStop(recorder.text)) << recorder.text.size() << " bytes";
    ASSERT_EQ(recorder.ends.size(), 1u);
    EXPECT_TRUE(recorder.ends.front().Stopped);
    EXPECT_TRUE(recorder.ends.front().Started());
    EXPECT_FALSE(recorder.ends.front().Succeeded());
    EXPECT_EQ(recorder.endCalls(), 1);
    EXPECT_TRUE(threadFreed());
}

// KeepsWriting is stopped while output keeps coming. Whatever length arrived must equal the
// pattern from its beginning, so a lost piece in the middle would show. Hangs is stopped while the
// worker waits for more, and nothing may follow "ready".
INSTANTIATE_TEST_SUITE_P(Tools, RunnerThreadStopsTheRun,
                         testing::Values(StopDuringRunCase{"KeepsWriting", commandLine("write_bytes", {"100000000"}),
                                                           [](const std::string& text) {
                                                               return text.size() < 100000000 &&
                                                                      text == patternBytes(0, text.size());
                                                           }},
                                         StopDuringRunCase{"Hangs",
                                                           commandLine("write_then_sleep", {"ready\n", "600000"}),
                                                           [](const std::string& text) { return text == "ready\n"; }}),
                         [](const auto& info) { return std::string(info.param.name); });

// The stop's requests, in order: Ctrl-Break and termination on Windows; SIGINT, SIGTERM and SIGKILL on Linux.
#ifdef _WIN32
const std::vector<size_t> kStopSteps = {0, 1};
#else
const std::vector<size_t> kStopSteps = {0, 1, 2};
#endif

// A tool stuck in the kernel, as after its board was unplugged, ends at no request: here none reaches it. Once the
// last request's grace has passed, the run ends all the same, saying which process was left running.
TEST(StopGivesUpTest, OnAToolThatDoesNotEndEvenWhenKilled) {
    std::vector<size_t> stepsTaken;
    // Each step only notes its number, so the tool hears nothing and keeps running. The grace of
    // 50 milliseconds keeps the wait short.
    const TStopStepsOverride unheard({std::chrono::milliseconds(50), [&](size_t step) { stepsTaken.push_back(step); }});
    DirectRun run(commandLine("write_then_sleep", {"ready\n", "600000"}));
    bool ranAtTheEnd = false;
    // Asks for the stop at the first output. At the end call it checks, without waiting, that the
    // process still runs; this has to happen here, because the test kills it right after the run.
    run.runner.OnOutputChunk = [&, record = run.runner.OnOutputChunk](const char* chunk, int32_t count) {
        record(chunk, count);
        if (count > 0)
            run.runner.RequestStop();
        else
            ranAtTheEnd = !processEndsWithin(static_cast<long>(run.runner.End.ProcessId), std::chrono::milliseconds(0));
    };

    // The tool never ended, so there is no exit status to return.
    EXPECT_EQ(run.runner.Run(nullptr, true), TShellCommandRunner::kNoStatus);

    const TRunEnd& end = run.runner.End;
    // An id of 0 would name no child to kill, so the test ends here in that case. The kill comes
    // before the other checks because the tool would otherwise sleep on for minutes.
    ASSERT_NE(end.ProcessId, 0);
    killProcess(static_cast<long>(end.ProcessId));
    EXPECT_TRUE(ranAtTheEnd);
    EXPECT_EQ(stepsTaken, kStopSteps) << "not every request was made before the stop gave up";
    EXPECT_TRUE(end.Stopped);
    EXPECT_TRUE(end.LeftRunning);
    // A status that was never there differs from one that could not be read.
    EXPECT_FALSE(end.StatusUnreadable);
    EXPECT_FALSE(end.Succeeded());
    EXPECT_EQ(run.recorder.text, "ready\n");
    EXPECT_EQ(run.recorder.endCalls(), 1);
}

TEST_F(RunnerThreadTest, StopBeforeTheStartKeepsTheChildFromStarting) {
    WatchedThread& thread = create(commandLine("print_args", {"started"}));
    thread.OnOutputChunk = recorder.chunkHandler();
    thread.OnRunEnd = recorder.endHandler();

    // The request comes before there is a child, and the thread has to remember it until Start.
    thread.RequestStop();
    thread.Start();

    ASSERT_TRUE(serveHandOversUntilTheEnd());
    EXPECT_THAT(recorder.counts, ElementsAre(0));
    ASSERT_EQ(recorder.ends.size(), 1u);
    EXPECT_TRUE(recorder.ends.front().Stopped);
    // Neither started nor failed to start: a stop beforehand is a third way to end, told apart by
    // Stopped alone.
    EXPECT_FALSE(recorder.ends.front().Started());
    EXPECT_FALSE(recorder.ends.front().StartError.has_value());
    EXPECT_TRUE(threadFreed());
}

// Once the child has ended, up to the end call, a stop changes nothing: the run succeeded.
TEST_F(RunnerThreadTest, StopAfterTheChildHasEndedChangesNothing) {
    WatchedThread& thread = create(commandLine("write_bytes", {"10"}));
    // Asks for the stop in the end call itself, the last moment at which a handler of this run can
    // do so.
    thread.OnOutputChunk = [&thread, record = recorder.chunkHandler()](const char* chunk, int32_t count) {
        if (count == 0)
            thread.RequestStop();
        record(chunk, count);
    };
    thread.OnRunEnd = [&thread, record = recorder.endHandler()](const TRunEnd& end) {
        // Asked before the end is recorded, so a stop that still changed the result would show in
        // the record.
        thread.RequestStop();
        record(end);
    };

    thread.Start();

    ASSERT_TRUE(serveHandOversUntilTheEnd());
    ASSERT_EQ(recorder.ends.size(), 1u);
    EXPECT_FALSE(recorder.ends.front().Stopped);
    EXPECT_TRUE(recorder.ends.front().Succeeded());
    EXPECT_EQ(recorder.text, patternBytes(0, 10));
    EXPECT_EQ(recorder.endCalls(), 1);
    EXPECT_TRUE(threadFreed());
}

TEST_F(RunnerThreadTest, ReportsAHandlersErrorOnceOnStandardErrorAndThenToItsHandler) {
    WatchedThread& thread = create(commandLine("write_bytes", {"10000"}));
    // Records first and then throws, on each chunk. 10000 bytes need at least three chunks, so the
    // handler fails several times and yet a single report is expected.
    thread.OnOutputChunk = [this, record = recorder.chunkHandler()](const char* chunk, int32_t count) {
        record(chunk, count);
        if (count > 0)
            throw std::runtime_error("handler failed");
    };
    std::vector<std::string> reported;
    bool reportedAfterTheEnd = false;
    thread.OnHandlerError = [&](const std::string& message) {
        reported.push_back(message);
        reportedAfterTheEnd = recorder.ended();
    };
    // Capturing begins before the start, so that nothing the worker writes can slip past.
    testing::internal::CaptureStderr();

    thread.Start();
    // Waits for the thread to be freed and not just for the end call, because OnHandlerError is
    // called after that.
    serveHandOversUntilFreed();

    const std::string standardError = testing::internal::GetCapturedStderr();
    EXPECT_THAT(reported, ElementsAre("handler failed"));
    EXPECT_TRUE(reportedAfterTheEnd);
    EXPECT_EQ(recorder.endCalls(), 1);
    EXPECT_THAT(standardError, testing::HasSubstr("handler failed"));
    // The first and the last place where the text is found are the same, so it occurs once.
    EXPECT_EQ(standardError.find("handler failed"), standardError.rfind("handler failed")) << "reported twice";
    EXPECT_TRUE(threadFreed());
}

// A thread whose body fails; it frees itself, nobody waiting for it.
class FailingThread : public TThread {
public:
    // Set in the constructor, before the thread can run, because the test keeps no pointer through
    // which to delete it.
    explicit FailingThread(std::promise<void>& freed) : freed_(freed) { FreeOnTerminate = true; }
    ~FailingThread() override { freed_.set_value(); }

protected:
    void Execute() override { throw std::runtime_error("body failed"); }

private:
    std::promise<void>& freed_;
};

TEST(ThreadTest, ReportsTheErrorThatEndedItsBodyOnStandardError) {
    std::promise<void> freed;
    testing::internal::CaptureStderr();

    (new FailingThread(freed))->Start();

    // The captured text is read only after the thread has been freed; read earlier, it might not
    // hold the report yet.
    ASSERT_EQ(freed.get_future().wait_for(kSafetyNet), std::future_status::ready);
    EXPECT_THAT(testing::internal::GetCapturedStderr(), testing::HasSubstr("body failed"));
}

TEST_F(RunnerThreadTest, WithoutAHandlerRunsItsChildToTheEndSilently) {
    // More than the pipe holds: the child ends only if its output is read.
    start(commandLine("write_bytes", {"300000"}), false);

    // Waits without serving hand-overs, so it succeeds only if the worker needs nothing from this
    // thread.
    EXPECT_TRUE(threadFreed());
    // A result of false means that no hand-over was waiting to be served.
    EXPECT_FALSE(CheckSynchronize());
}

} // namespace
