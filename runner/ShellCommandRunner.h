#pragma once

#include "platform/Process.h"
#include "platform/Thread.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

// An output handler: the chunk's bytes, valid only during the call, and their count; 0 ends the run.
using TOutputChunkEvent = std::function<void(const char* chunk, int32_t count)>;

// How a run's child ended: it could not be started, or it ended and its status could not be read, or it ended
// with an exit status (and perhaps by a signal), or a stop gave up on it. Any of these runs may also have been
// stopped.
struct TRunEnd {
    std::optional<std::string> StartError; // why the child could not be started, in words a user could read
    bool StatusUnreadable = false;         // the child ended, but how could not be read
    int32_t ExitStatus = 0;                // as a shell reports it: 128 + N for a child that signal N ended
    int32_t TermSignal = 0;                // the signal that ended the child, 0 when none did
    bool Stopped = false;                  // a stop was requested before the child ended
    bool StoppedBeforeStart = false;       // ... even before it was started, which it then never was
    // The stop gave up on the child, which still ran when the run ended: it did not end even when killed.
    bool LeftRunning = false;
    int64_t ProcessId = 0; // the child's process number, once it was started

    bool Started() const { return !StartError.has_value() && !StoppedBeforeStart; }
    // Only a child that was seen to end with status 0, and was not stopped, succeeded.
    bool Succeeded() const { return Started() && !Stopped && !StatusUnreadable && ExitStatus == 0; }
};

// How the child ended; called just before the end call, in the same hand-over.
using TRunEndEvent = std::function<void(const TRunEnd& end)>;

// The message of an error that a handler raised during a run; called once the run has ended.
using THandlerErrorEvent = std::function<void(const std::string& message)>;

// Runs one command line as a hidden child and hands its merged output, chunk by chunk, to OnOutputChunk on
// the thread that calls Run; then one call with count 0 ends the run.
class TShellCommandRunner {
public:
    static constexpr int32_t kDefaultBufferSize = 4096;
    // What Run returns and ExitStatus holds for a child without a status (not started, or its status
    // unreadable): a failure, so that no caller takes it for success. End tells these runs apart.
    static constexpr int32_t kNoStatus = -1;

    std::string CommandLine;
    int32_t BufferSize = kDefaultBufferSize;
    int32_t BytesRead = 0;
    std::string WorkingDirectory; // empty: the child starts in the current directory
    TEnvironmentOverrides EnvironmentOverrides;
    int32_t ExitStatus = 0; // known before the end call; 128 + N for a child that signal N ended
    TRunEnd End;            // how the child of the last waited run ended; known before the end call
    TOutputChunkEvent OnOutputChunk;
    std::unique_ptr<TProcess> Process; // only while Run executes

    // Starts the child; with `wait`, reads its output until it has ended and returns its exit status. The
    // run ends once the child itself has ended: what it left in the pipe is delivered, and what else comes
    // within a short grace, but a background process that still holds the pipe is not waited for. Every
    // chunk is copied to `output` when one is given. A child that cannot be started gets only the count-0
    // call, with End saying why, and kNoStatus; without `wait` its EProcessStartError is raised instead. An error
    // raised by a handler does not stop the run: it still ends with its one count-0 call, and the first such
    // error is raised afterwards.
    int32_t Run(std::ostream* output, bool wait);

    // Asks the run's child to stop the way a terminal's Ctrl-C would (TProcess::Stop), and has Run see the stop
    // through: it reads on until the child's process group has ended, asking harder after each grace, and then
    // ends as usual, End saying Stopped. A child that has not ended even a grace after it was killed is given up
    // on: the run ends all the same, End saying LeftRunning. Any thread may call it at any time, and a second call does
    // nothing. A request before the child has started keeps it from starting; one that comes while no run is active is
    // for the next run; once the child has ended, a request changes nothing.
    void RequestStop();

    // Exactly `count` bytes from `chunk`, unconverted, NUL bytes included.
    static std::string ChunkToString(const char* chunk, int32_t count);

private:
    bool StartUnlessStopped();
    bool ChildOrStopGoesOn();
    void ReadWhileRunning();
    void DrainAfterExit();
    void ReadEnd();
    void DeliverChunk(int32_t n);
    void EndRun();

    std::unique_ptr<char[]> Buffer;
    std::ostream* Output = nullptr;
    std::exception_ptr FirstHandlerError;
    // Held by RequestStop, and by Run while it starts the child and while it lets go of it, so that a stop
    // neither comes between the look at the request and the start, where it would be lost, nor reaches a
    // process that is gone.
    std::mutex StopGuard;
    bool StopRequested = false;
    bool StopReachedChild = false;
    TProcess* StartedProcess = nullptr;
};

// Runs one TShellCommandRunner on a worker thread and hands each of its calls over to the UI thread,
// waiting there until the handler has returned. Created suspended; frees itself after its run.
class TShellCommandRunnerThread : public TThread {
public:
    TShellCommandRunnerThread();

    // Write-only: the runner's command line and environment overrides.
    void SetCommandLine(const std::string& value);
    void SetEnvironmentOverrides(const TEnvironmentOverrides& value);

    // Asks the run to stop (TShellCommandRunner::RequestStop), on the UI thread. Safe from construction until
    // the end call has returned, after which the object frees itself: before Start, which keeps the child from
    // starting; during the run, whether the worker reads or waits for a hand-over; after the child has ended
    // and during the end call, where it changes nothing. A second call does nothing.
    void RequestStop();

    TOutputChunkEvent OnOutputChunk;
    // Called in the same hand-over as the end call, just before it.
    TRunEndEvent OnRunEnd;
    // Called in a hand-over of its own after the end call, when a handler failed; the error is also
    // written to standard error.
    THandlerErrorEvent OnHandlerError;

protected:
    void Execute() override;

private:
    void HandleRunnerOutput(const char* chunk, int32_t count);
    void DoOutputChunk();
    void DoEndOfRun();
    void ReportHandlerError(const std::string& message);

    std::unique_ptr<TShellCommandRunner> Runner;
    const char* PendingChunk = nullptr; // the chunk being handed over to the UI thread
    int32_t PendingCount = 0;
};
