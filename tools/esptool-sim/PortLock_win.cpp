#include "PortLock.h"

#include "System.h"
#include "platform/Handle_win.h"
#include "platform/SystemText_win.h"

#include <windows.h>

#include <cerrno>
#include <utility>

namespace fs = std::filesystem;

namespace sim {

struct PortLock::LockedFile {
    Handle file;
};

// pyserial's words on Windows for a port that another program has open, as release 4 and later print them:
// Windows refuses a second program access to a COM port.
PortBusy::PortBusy(const std::string& port)
    : FatalError("Could not open " + printable(port) + ", the port is busy or doesn't exist.\n(could not open port " +
                 quoted(printable(port)) + ": PermissionError(" + std::to_string(EACCES) + ", " +
                 quoted(systemErrorText(ERROR_ACCESS_DENIED)) + ", None, " + std::to_string(ERROR_ACCESS_DENIED) +
                 "))") {}

PortLock PortLock::acquire(const fs::path& stateDirectory, const std::string& port) {
    fs::create_directories(stateDirectory);
    const fs::path lockFile = lockFileOf(stateDirectory, port);
    // Shared, so that a second run opens the file as well and finds it locked.
    const HANDLE file =
        ::CreateFileW(lockFile.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                      OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw FatalError("cannot open " + textOfPath(lockFile) + ": " + systemErrorText(::GetLastError()));
    auto lockedFile = std::make_unique<LockedFile>(LockedFile{Handle(file)});
    // The lock covers the first byte, which need not exist. The system lifts it when the run ends.
    OVERLAPPED firstByte{};
    if (!::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &firstByte)) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_LOCK_VIOLATION)
            throw PortBusy(port);
        throw FatalError("cannot lock " + textOfPath(lockFile) + ": " + systemErrorText(error));
    }
    return PortLock(stateDirectory, port, std::move(lockedFile));
}

PortLock::PortLock(fs::path stateDirectory, std::string port, std::unique_ptr<LockedFile> lockedFile)
    : stateDirectory_(std::move(stateDirectory)), port_(std::move(port)), lockedFile_(std::move(lockedFile)) {}

PortLock::~PortLock() = default;

} // namespace sim
