#include "runner/ShellCommandRunner.h"

#include <chrono>
#include <optional>
#include <ostream>
#include <thread>
#include <utility>

namespace {
constexpr auto kIdlePoll = std::chrono::milliseconds(50);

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
    output_ = output;
    handlerError_ = nullptr;
    Process = std::make_unique<TProcess>();
    Process->CommandLine = CommandLine;
    Process->CurrentDirectory = WorkingDirectory;
    buffer_ = std::make_unique<char[]>(static_cast<size_t>(BufferSize));
    // On every way out: the buffer first, then the process, which closes the pipes but leaves a child
    // that still runs alone.
    struct Release {
        TShellCommandRunner& runner;
        ~Release() {
            runner.buffer_.reset();
            runner.Process.reset();
            runner.output_ = nullptr;
        }
    } release{*this};

    std::optional<std::string> startError;
    try {
        Process->Execute();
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
        keepingFirstError(handlerError_, [&] {
            if (OnStartError)
                OnStartError(*startError);
        });
    } else {
        readWhileRunning();
        drain();
    }
    endRun();
    ExitStatus = startError ? kNotStarted : Process->ExitStatus();
    if (handlerError_)
        std::rethrow_exception(std::exchange(handlerError_, nullptr));
    return ExitStatus;
}

// Reads only what is already waiting, so the loop never blocks while the child runs and an idle child
// costs one look every kIdlePoll.
void TShellCommandRunner::readWhileRunning() {
    while (Process->Running()) {
        if (Process->NumBytesAvailable() > 0)
            DeliverChunk(Process->Read(buffer_.get(), BufferSize));
        else
            std::this_thread::sleep_for(kIdlePoll);
    }
}

// The child may have written just before it ended: what it left in the pipe is read now.
void TShellCommandRunner::drain() {
    for (int32_t n = Process->Read(buffer_.get(), BufferSize); n > 0; n = Process->Read(buffer_.get(), BufferSize))
        DeliverChunk(n);
}

void TShellCommandRunner::DeliverChunk(int32_t n) {
    if (n <= 0)
        return;
    BytesRead += n;
    if (output_ != nullptr)
        output_->write(buffer_.get(), n);
    if (OnOutputChunk)
        keepingFirstError(handlerError_, [&] { OnOutputChunk(buffer_.get(), n); });
}

// Not a chunk: neither counted nor copied to the output stream.
void TShellCommandRunner::endRun() {
    if (OnOutputChunk)
        keepingFirstError(handlerError_, [&] { OnOutputChunk(buffer_.get(), 0); });
}

std::string TShellCommandRunner::ChunkToString(const char* chunk, int32_t count) {
    if (count <= 0)
        return std::string();
    return std::string(chunk, static_cast<size_t>(count));
}

TShellCommandRunnerThread::TShellCommandRunnerThread() : Runner(std::make_unique<TShellCommandRunner>()) {
    FreeOnTerminate = true;
    Runner->OnOutputChunk = [this](const char* chunk, int32_t count) { HandleRunnerOutput(chunk, count); };
    Runner->OnStartError = [this](const std::string& reason) { HandleRunnerStartError(reason); };
}

void TShellCommandRunnerThread::SetCommandLine(const std::string& value) {
    Runner->CommandLine = value;
}

void TShellCommandRunnerThread::Execute() {
    // The exit status plays no part: the caller judges a run by its output.
    try {
        Runner->Run(nullptr, true);
    } catch (...) {
        // A handler's error, already raised on the UI thread where it happened; the run has ended anyway.
    }
    Runner.reset();
}

void TShellCommandRunnerThread::HandleRunnerOutput(const char* chunk, int32_t count) {
    if (!OnOutputChunk)
        return;
    PendingChunk = chunk;
    PendingCount = count;
    Synchronize([this] { DoOutputChunk(); });
}

void TShellCommandRunnerThread::DoOutputChunk() {
    if (OnOutputChunk)
        OnOutputChunk(PendingChunk, PendingCount);
}

void TShellCommandRunnerThread::HandleRunnerStartError(const std::string& reason) {
    if (OnStartError)
        Synchronize([this, &reason] { OnStartError(reason); });
}
