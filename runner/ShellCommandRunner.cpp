#include "runner/ShellCommandRunner.h"

#include <chrono>
#include <cstdio>
#include <optional>
#include <ostream>
#include <utility>

namespace {
using TClock = std::chrono::steady_clock;

// Output and the child's end each wake the runner at once; a wait that sees neither still ends after this,
// so that a missed wake-up costs no more.
constexpr auto kLongestWait = std::chrono::milliseconds(100);

// How long output may still come once the child has ended, from a background process it left behind.
constexpr auto kExitGrace = std::chrono::milliseconds(200);

// A handler's error must not cut the run short: the caller learns of the end only from the count-0 call.
template <class Call> void keepingFirstError(std::exception_ptr& firstError, Call&& call) {
    try {
        call();
    } catch (...) {
        if (!firstError)
            firstError = std::current_exception();
    }
}
} // namespace

int32_t TShellCommandRunner::Run(std::ostream* output, bool wait) {
    BytesRead = 0;
    Output = output;
    FirstHandlerError = nullptr;
    Process = std::make_unique<TProcess>();
    Process->CommandLine = CommandLine;
    Process->CurrentDirectory = WorkingDirectory;
    Process->EnvironmentOverrides = EnvironmentOverrides;
    Buffer = std::make_unique<char[]>(static_cast<size_t>(BufferSize));
    // On every way out: the buffer first, then the process, which closes the pipes but leaves a child
    // that still runs alone. A stop that comes later is for the next run.
    struct TReleaseOnReturn {
        TShellCommandRunner& Runner;
        ~TReleaseOnReturn() {
            Runner.Buffer.reset();
            {
                const std::lock_guard<std::mutex> lock(Runner.StopGuard);
                Runner.StartedProcess = nullptr;
                Runner.StopRequested = false;
                Runner.StopReachedChild = false;
            }
            Runner.Process.reset();
            Runner.Output = nullptr;
        }
    } releaseOnReturn{*this};

    End = TRunEnd();
    std::optional<std::string> startError;
    try {
        End.StoppedBeforeStart = !StartUnlessStopped();
    } catch (const EProcessStartError& error) {
        if (!wait)
            throw;
        startError = error.what();
    }
    if (!wait) {
        ExitStatus = 0;
        return ExitStatus;
    }
    if (startError) {
        End.StartError = std::move(startError);
    } else if (End.StoppedBeforeStart) {
        End.Stopped = true;
    } else {
        ReadWhileRunning();
        DrainAfterExit();
        ReadEnd();
    }
    ExitStatus = !End.Started() || End.StatusUnreadable || End.LeftRunning ? kNoStatus : End.ExitStatus;
    EndRun();
    if (FirstHandlerError)
        std::rethrow_exception(std::exchange(FirstHandlerError, nullptr));
    return ExitStatus;
}

void TShellCommandRunner::RequestStop() {
    const std::lock_guard<std::mutex> lock(StopGuard);
    if (StopRequested)
        return;
    StopRequested = true;
    if (StartedProcess != nullptr)
        StopReachedChild = StartedProcess->Stop();
}

// Whether the child was started: not when a stop was requested first.
bool TShellCommandRunner::StartUnlessStopped() {
    const std::lock_guard<std::mutex> lock(StopGuard);
    if (StopRequested)
        return false;
    Process->Execute();
    StartedProcess = Process.get();
    return true;
}

// A stopped child's run goes on until the rest of its group has ended too, or the stop has given up on the group,
// the child included.
bool TShellCommandRunner::ChildOrStopGoesOn() {
    const bool childRuns = Process->Running();
    const TStopProgress stop = Process->FollowUpStop();
    return stop == TStopProgress::UnderWay || (childRuns && stop != TStopProgress::GivenUp);
}

// Reads only what is already waiting, so a read never blocks while the child runs; in between, the runner
// sleeps until output or the child's end wakes it.
void TShellCommandRunner::ReadWhileRunning() {
    while (ChildOrStopGoesOn()) {
        if (Process->NumBytesAvailable() > 0)
            DeliverChunk(Process->Read(Buffer.get(), BufferSize));
        else
            Process->WaitForOutput(kLongestWait);
    }
}

// The child may have written just before it ended: what it left in the pipe is all delivered, however long
// the handler takes. Output that comes later can only be a background process's; it is taken within the
// grace, and a pipe that such a process holds open does not keep the run going. A pipe that reaches its end
// ends the drain at once, so an ordinary run does not wait out the grace.
void TShellCommandRunner::DrainAfterExit() {
    int64_t leftByTheChild = Process->NumBytesAvailable();
    const auto graceEnd = TClock::now() + kExitGrace;
    for (;;) {
        const auto graceLeft = std::chrono::ceil<std::chrono::milliseconds>(graceEnd - TClock::now());
        const bool inGrace = graceLeft.count() > 0;
        if (Process->NumBytesAvailable() > 0 && (leftByTheChild > 0 || inGrace)) {
            const int32_t n = Process->Read(Buffer.get(), BufferSize);
            if (n <= 0)
                return; // a failed read ends the drain
            leftByTheChild -= n;
            DeliverChunk(n);
        } else if (!inGrace || !Process->WaitForOutput(graceLeft)) {
            return;
        }
    }
}

// Only a stop that gave up on the child ends its run while it still runs.
void TShellCommandRunner::ReadEnd() {
    End.ProcessId = Process->ProcessId();
    End.LeftRunning = Process->Running();
    const std::optional<int32_t> status = Process->ExitStatus();
    End.StatusUnreadable = !End.LeftRunning && !status.has_value();
    End.ExitStatus = status.value_or(0);
    End.TermSignal = Process->TermSignal();
    const std::lock_guard<std::mutex> lock(StopGuard);
    End.Stopped = StopReachedChild;
}

void TShellCommandRunner::DeliverChunk(int32_t n) {
    if (n <= 0)
        return;
    BytesRead += n;
    if (Output != nullptr)
        Output->write(Buffer.get(), n);
    if (OnOutputChunk)
        keepingFirstError(FirstHandlerError, [&] { OnOutputChunk(Buffer.get(), n); });
}

// Not a chunk: neither counted nor copied to the output stream.
void TShellCommandRunner::EndRun() {
    if (OnOutputChunk)
        keepingFirstError(FirstHandlerError, [&] { OnOutputChunk(Buffer.get(), 0); });
}

std::string TShellCommandRunner::ChunkToString(const char* chunk, int32_t count) {
    if (count <= 0)
        return std::string();
    return std::string(chunk, static_cast<size_t>(count));
}

TShellCommandRunnerThread::TShellCommandRunnerThread() : Runner(std::make_unique<TShellCommandRunner>()) {
    FreeOnTerminate = true;
    Runner->OnOutputChunk = [this](const char* chunk, int32_t count) { HandleRunnerOutput(chunk, count); };
}

void TShellCommandRunnerThread::SetCommandLine(const std::string& value) {
    Runner->CommandLine = value;
}

void TShellCommandRunnerThread::RequestStop() {
    Runner->RequestStop();
}

void TShellCommandRunnerThread::SetEnvironmentOverrides(const TEnvironmentOverrides& value) {
    Runner->EnvironmentOverrides = value;
}

// How the child ended reaches the UI thread through OnRunEnd, in the end call's hand-over.
void TShellCommandRunnerThread::Execute() {
    try {
        Runner->Run(nullptr, true);
    } catch (...) {
        // The run has ended all the same; its error must not go unseen.
        ReportHandlerError(errorMessage(std::current_exception()));
    }
    Runner.reset();
}

void TShellCommandRunnerThread::HandleRunnerOutput(const char* chunk, int32_t count) {
    const bool endOfRun = count == 0;
    if (!OnOutputChunk && !(endOfRun && OnRunEnd))
        return;
    PendingChunk = chunk;
    PendingCount = count;
    if (endOfRun)
        Synchronize([this] { DoEndOfRun(); });
    else
        Synchronize([this] { DoOutputChunk(); });
}

void TShellCommandRunnerThread::DoOutputChunk() {
    if (OnOutputChunk)
        OnOutputChunk(PendingChunk, PendingCount);
}

// The end call is made even when the handlers of the child's end fail: it is the caller's only sign of the end.
void TShellCommandRunnerThread::DoEndOfRun() {
    std::exception_ptr firstError;
    keepingFirstError(firstError, [this] {
        if (OnRunEnd)
            OnRunEnd(Runner->End);
    });
    keepingFirstError(firstError, [this] { DoOutputChunk(); });
    if (firstError)
        std::rethrow_exception(firstError);
}

void TShellCommandRunnerThread::ReportHandlerError(const std::string& message) {
    std::fprintf(stderr, "A handler of a command run failed: %s\n", message.c_str());
    if (OnHandlerError)
        Synchronize([this, &message] { OnHandlerError(message); });
}
