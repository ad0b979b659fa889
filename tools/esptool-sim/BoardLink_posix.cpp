/*
 * Holds a board's presence as an exclusive flock on the chip's lock file, and tests for it by
 * trying a shared one without waiting. The file stays behind when the board stops, so its
 * existence says nothing; only the lock counts.
 */
#include "BoardLink.h"

#include "Text.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace fs = std::filesystem;

namespace sim {

BoardPresence::BoardPresence(const fs::path& chipFolder) {
    const fs::path lockFile = boardLockOf(chipFolder);
    descriptor_ = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (descriptor_ < 0)
        throw FatalError("cannot open " + lockFile.string() + ": " + systemError(errno));
    if (::flock(descriptor_, LOCK_EX | LOCK_NB) != 0) {
        // Kept before close, which may change errno.
        const int error = errno;
        ::close(descriptor_);
        if (error == EWOULDBLOCK)
            throw FatalError("another simulated board runs on this port");
        throw FatalError("cannot lock " + lockFile.string() + ": " + systemError(error));
    }
}

BoardPresence::~BoardPresence() {
    ::close(descriptor_);
}

// A lock that cannot be shared now is the board's.
bool boardIsPresent(const fs::path& chipFolder) {
    const int descriptor = ::open(boardLockOf(chipFolder).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (descriptor < 0)
        return false;
    // Runs that test at the same moment share the lock, so neither takes the other for a board.
    const bool held = ::flock(descriptor, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(descriptor);
    return held;
}

} // namespace sim
