#include "tests/support/ChildProcesses.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include <poll.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

void killProcess(long id) {
    ::kill(static_cast<pid_t>(id), SIGKILL);
}

bool processEndsWithin(long id, std::chrono::milliseconds timeout) {
    const int end = static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(id), 0));
    if (end < 0)
        return errno == ESRCH;
    pollfd watched{end, POLLIN, 0};
    const bool ended = ::poll(&watched, 1, static_cast<int>(timeout.count())) == 1;
    ::close(end);
    return ended;
}

bool sameVariableName(const std::string& a, const std::string& b) {
    return a == b;
}

void writeEnvironmentVariable(const std::string& name, const std::optional<std::string>& value) {
    if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
    else
        ::unsetenv(name.c_str());
}
