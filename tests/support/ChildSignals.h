#pragma once

#include <csignal>

// While the object lives, this process ignores SIGCHLD, so the system collects each child as it ends and
// waitpid finds no status to read: as in a program where something else waits for every child.
class ChildStatusesCollectedElsewhere {
public:
    ChildStatusesCollectedElsewhere() {
        struct sigaction ignore{};
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGCHLD, &ignore, &previous_);
    }
    ~ChildStatusesCollectedElsewhere() { ::sigaction(SIGCHLD, &previous_, nullptr); }
    ChildStatusesCollectedElsewhere(const ChildStatusesCollectedElsewhere&) = delete;
    ChildStatusesCollectedElsewhere& operator=(const ChildStatusesCollectedElsewhere&) = delete;

private:
    struct sigaction previous_{};
};
