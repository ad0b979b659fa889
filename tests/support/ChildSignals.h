#pragma once

#include "platform/ProcessFolders_linux.h"

#include <csignal>
#include <optional>

// While the object lives, this process ignores `signal`, as a program that a shell starts in the background
// ignores SIGINT; children inherit that unless they are started otherwise.
class SignalIgnored {
public:
    explicit SignalIgnored(int signal) : signal_(signal) {
        struct sigaction ignore{};
        ignore.sa_handler = SIG_IGN;
        ::sigaction(signal_, &ignore, &previous_);
    }
    ~SignalIgnored() { ::sigaction(signal_, &previous_, nullptr); }
    SignalIgnored(const SignalIgnored&) = delete;
    SignalIgnored& operator=(const SignalIgnored&) = delete;

private:
    int signal_;
    struct sigaction previous_{};
};

// While the object lives, this process ignores SIGCHLD, so the system collects each child as it ends and
// waitpid finds no status to read: as in a program where something else waits for every child.
class ChildStatusesCollectedElsewhere : public SignalIgnored {
public:
    ChildStatusesCollectedElsewhere() : SignalIgnored(SIGCHLD) {}
};

// Whether the process of that id still runs: it exists, and has not ended waiting for its parent to collect it.
inline bool processRuns(long id) {
    const std::optional<ProcessStat> process = processStat(processFolder(id));
    return process && !process->ended();
}
