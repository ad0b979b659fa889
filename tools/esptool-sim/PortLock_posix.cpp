#include "PortLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace fs = std::filesystem;

namespace sim {

struct PortLock::LockedFile {
    explicit LockedFile(int descriptor) : descriptor(descriptor) {}
    ~LockedFile() { ::close(descriptor); }
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;

    int descriptor;
};

// pyserial's words for a port that another program has open, as release 4 and later print them.
PortBusy::PortBusy(const std::string& port)
    : FatalError("Could not open " + printable(port) + ", the port is busy or doesn't exist.\n([Errno " +
                 std::to_string(EBUSY) + "] could not open port " + printable(port) + ": [Errno " +
                 std::to_string(EBUSY) + "] " + systemError(EBUSY) + ": " + quoted(printable(port)) + ")") {}

PortLock PortLock::acquire(const fs::path& stateDirectory, const std::string& port) {
    fs::create_directories(stateDirectory);
    const fs::path lockFile = lockFileOf(stateDirectory, port);
    const int descriptor = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (descriptor < 0)
        throw FatalError("cannot open " + lockFile.string() + ": " + systemError(errno));
    auto lockedFile = std::make_unique<LockedFile>(descriptor);
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error == EWOULDBLOCK)
            throw PortBusy(port);
        throw FatalError("cannot lock " + lockFile.string() + ": " + systemError(error));
    }
    return PortLock(stateDirectory, port, std::move(lockedFile));
}

PortLock::PortLock(fs::path stateDirectory, std::string port, std::unique_ptr<LockedFile> lockedFile)
    : stateDirectory_(std::move(stateDirectory)), port_(std::move(port)), lockedFile_(std::move(lockedFile)) {}

PortLock::~PortLock() = default;

} // namespace sim
