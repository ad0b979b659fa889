#include "tests/support/ChildProcesses.h"

#include <csignal>
#include <cstdlib>

#include <sys/types.h>

void killProcess(long id) {
    ::kill(static_cast<pid_t>(id), SIGKILL);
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
