// leave_background_child BYTES [EXIT_STATUS]: starts a background copy of itself that inherits standard
// output and error and sleeps for two minutes, prints that process's id on a line, writes BYTES bytes of the
// known pattern and exits, as a tool does that leaves a server running behind it.
#include "CopyOfSelf.h"
#include "tests/support/Pattern.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
constexpr const char* kSleepArgument = "--sleep";

bool startSleepingCopy(DWORD& id) {
    PROCESS_INFORMATION started{};
    if (!startCopyOfSelf(L"--sleep", started))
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
