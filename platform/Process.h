#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

// The child could not be started; what() says why, in words a user could read.
class EProcessStartError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// How a stop stands: none asked, or over since every process of the child's group has ended; under way while one may
// still run; or given up, when one still ran a last grace after the hardest request, as one stuck in the kernel after
// its USB device went away does, which may then run on for ever.
enum class TStopProgress { None, UnderWay, GivenUp };

// Variables the child gets instead of this process's own ones of the same name, by name.
using TEnvironmentOverrides = std::map<std::string, std::string>;

// One child process, started from a whole command line with its window hidden. Standard output and
// standard error share one pipe, read here in the order the child wrote them; standard input is a pipe
// that is never written and stays open until the object goes away. No shell is involved: the program is
// the first word of the command line, and a bare name is the file of that name in the start directory.
// Destroying the object closes the pipes; on Linux it does not stop a child that is still running, and on Windows it
// ends what is left of the child and of every process it started. Either way none of them outlives this program:
// on Linux the child is killed when the thread that started it ends, and on Windows with this program, whatever
// way it ends. Each call belongs to the one thread that started the child, but for Stop.
class TProcess {
public:
    TProcess();
    ~TProcess();
    TProcess(const TProcess&) = delete;
    TProcess& operator=(const TProcess&) = delete;

    std::string CommandLine;      // program first, then its arguments, joined by joinCommandLine
    std::string CurrentDirectory; // empty: the child starts in this process's current directory
    // The child's environment is this process's own with these variables set; the rest passes unchanged.
    TEnvironmentOverrides EnvironmentOverrides;

    // Starts the child and returns at once. Throws EProcessStartError when it cannot be started.
    void Execute();

    // The child's process number once it has started; 0 before.
    int64_t ProcessId() const;

    // Whether the child is still running; never blocks.
    bool Running();

    // How many bytes wait in the output pipe; never blocks. A failed query counts as none.
    int32_t NumBytesAvailable();

    // Waits at most `timeout` for bytes in the output pipe, for the output's end, or for the end of a child
    // still running; returns whether bytes wait. The output's end wakes one wait only, so that a child that
    // closed its output but runs on is waited for rather than spun on; with nothing left to watch the call
    // returns at once.
    bool WaitForOutput(std::chrono::milliseconds timeout);

    // Reads up to `count` bytes, waiting for them when none are there yet. Returns 0 at the end of the
    // output and when the read fails.
    int32_t Read(char* buffer, int32_t count);

    // The child's exit status once Running has seen it end, as a shell reports it: a child that signal N
    // ended reports 128 + N. Nothing when its end could not be read.
    std::optional<int32_t> ExitStatus() const;

    // The signal that ended the child, once Running has seen it end; 0 when the child ended by itself.
    int32_t TermSignal() const;

    // Asks the child to stop the way a terminal's Ctrl-C would, so that it can still leave its port in a sane
    // state: on Linux SIGINT to its process group, which it leads, so that the programs it started hear it too;
    // on Windows a Ctrl-Break to its process group. Returns at once; the harder steps come from FollowUpStop.
    // Any thread may call it, also while the reading thread waits in WaitForOutput or Read or asks Running.
    // Returns whether the request reached a child still running: it does nothing before Execute, once Running
    // has seen the child end, and when a stop was asked already.
    bool Stop();

    // The reading thread calls this between its waits. Once Stop has reached the child, whatever of its group
    // still runs when a grace has passed gets the next, harder request: on Linux SIGTERM, then SIGKILL; on
    // Windows the child and every process it started are terminated. Returns how the stop stands: while it is
    // under way, the caller goes on reading and calls again.
    TStopProgress FollowUpStop();

private:
    struct Handles;
    std::unique_ptr<Handles> handles_;
};

// A fixed English description of a signal, the C library's own ("Killed" for SIGKILL) whatever the user's
// language; "Unknown signal" for a number it does not describe.
std::string signalDescription(int32_t signal);
