#include "tests/support/ChildProcesses.h"

#include <cstring>

#include <windows.h>

void killProcess(long id) {
    if (HANDLE process = ::OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(id))) {
        ::TerminateProcess(process, 1);
        ::CloseHandle(process);
    }
}

// A process that cannot be opened is gone, or is none of ours to watch.
bool processEndsWithin(long id, std::chrono::milliseconds timeout) {
    HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(id));
    if (process == nullptr)
        return true;
    const bool ended = ::WaitForSingleObject(process, static_cast<DWORD>(timeout.count())) == WAIT_OBJECT_0;
    ::CloseHandle(process);
    return ended;
}

bool sameVariableName(const std::string& a, const std::string& b) {
    return _stricmp(a.c_str(), b.c_str()) == 0;
}

// The system's own environment, which a child inherits, rather than the C runtime's copy.
void writeEnvironmentVariable(const std::string& name, const std::optional<std::string>& value) {
    ::SetEnvironmentVariableA(name.c_str(), value ? value->c_str() : nullptr);
}
