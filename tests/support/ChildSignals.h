#pragma once

#include "platform/ProcessFolders_linux.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <optional>

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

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

// Whether the process of that id, which need not be a child of this one, has ended or ends within `timeout`: its
// end wakes the wait.
inline bool processEndsWithin(long id, std::chrono::milliseconds timeout) {
    const int end = static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(id), 0));
    if (end < 0)
        return errno == ESRCH;
    pollfd watched{end, POLLIN, 0};
    const bool ended = ::poll(&watched, 1, static_cast<int>(timeout.count())) == 1;
    ::close(end);
    return ended;
}
