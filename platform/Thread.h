#pragma once

#include <exception>
#include <functional>
#include <string>

// A worker thread object: created suspended, started once, optionally freeing itself when its body ends.
// The worker reaches the UI thread only through Synchronize, a blocking hand-over.
class TThread {
public:
    virtual ~TThread() = default;
    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;

    void Start();

protected:
    TThread() = default;

    virtual void Execute() = 0;

    // Runs `method` on the UI thread and returns once it has run there; an error it raised is raised here.
    // Called on the UI thread itself, it runs `method` directly.
    static void Synchronize(const std::function<void()>& method);

    bool FreeOnTerminate = false;

private:
    void runBody();
};

// The message of a caught error, for a report: what() of a standard exception.
std::string errorMessage(const std::exception_ptr& error);

// The UI thread's side of the hand-over.

// `wake` is called, on the worker, each time a hand-over is queued; it must make the UI thread call
// CheckSynchronize soon. The calling thread becomes the UI thread.
void setUiWakeUp(std::function<void()> wake);

// Runs the queued hand-overs on the UI thread. With a timeout, first waits up to that long for one.
// Returns whether any ran.
bool CheckSynchronize(int timeoutMs = 0);

// From now on no hand-over runs: a worker asking for one waits for ever, so it never reaches a window
// that is being destroyed. Called once the event loop has ended.
void closeUiHandOver();

// The Qt event loop as the UI thread: each queued hand-over is run from it.
void installUiHandOver();
