// one_file_tool: stands in for a one-file program such as Espressif's esptool for Windows, whose starter runs the
// real tool as its child and waits for it. The child prints "child PID" and sleeps for two minutes. Both ignore
// Ctrl-Break, so that only a stop's termination ends them; and the starter's end alone does not end its child.
#include "CopyOfSelf.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {
constexpr const char* kChildArgument = "--child";

BOOL WINAPI ignoreBreak(DWORD event) {
    return event == CTRL_BREAK_EVENT ? TRUE : FALSE;
}

int runChild() {
    PROCESS_INFORMATION started{};
    if (!startCopyOfSelf(L"--child", started))
        return 1;
    ::CloseHandle(started.hThread);
    ::WaitForSingleObject(started.hProcess, INFINITE);
    DWORD exitCode = 1;
    ::GetExitCodeProcess(started.hProcess, &exitCode);
    ::CloseHandle(started.hProcess);
    return static_cast<int>(exitCode);
}
} // namespace

int main(int argc, char** argv) {
    ::SetConsoleCtrlHandler(ignoreBreak, TRUE);
    if (argc > 1 && std::strcmp(argv[1], kChildArgument) == 0) {
        std::printf("child %lu\n", static_cast<unsigned long>(::GetCurrentProcessId()));
        std::fflush(stdout);
        ::Sleep(2 * 60 * 1000);
        return 0;
    }
    return runChild();
}
