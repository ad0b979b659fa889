// leave_background_child BYTES [EXIT_STATUS]: starts a background copy of itself that inherits standard
// output and error and sleeps for two minutes, prints that process's id on a line, writes BYTES bytes of the
// known pattern and exits, as a tool does that leaves a server running behind it.
#include "tests/support/Pattern.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
constexpr const char* kSleepArgument = "--sleep";

bool startSleepingCopy(DWORD& id) {
    wchar_t self[MAX_PATH];
    if (::GetModuleFileNameW(nullptr, self, MAX_PATH) == 0)
        return false;
    std::wstring commandLine = L"\"" + std::wstring(self) + L"\" --sleep";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION started{};
    if (!::CreateProcessW(self, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &started))
        return false;
    ::CloseHandle(started.hThread);
    ::CloseHandle(started.hProcess);
    id = started.dwProcessId;
    return true;
}
} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], kSleepArgument) == 0) {
        ::Sleep(2 * 60 * 1000);
        return 0;
    }
    DWORD background = 0;
    if (!startSleepingCopy(background))
        return 1;
    std::printf("%lu\n", static_cast<unsigned long>(background));
    const std::string bytes = patternBytes(0, argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 0);
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    return argc > 2 ? std::atoi(argv[2]) : 0;
}
