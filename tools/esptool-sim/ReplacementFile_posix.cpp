#include "ReplacementFile.h"

#include "System.h"
#include "Text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <string>
#include <utility>

namespace fs = std::filesystem;

namespace sim {

namespace {

// The name of the file that a signal's handler removes, kept where a handler may read it.
char unfinishedFileName[PATH_MAX];
volatile std::sig_atomic_t unfinishedFileArmed = 0;

// The signals that stop a run on the way: the user's interrupt and hang-up, a request to end, and a
// reader that has gone away.
constexpr std::array<int, 4> kStoppingSignals = {SIGHUP, SIGINT, SIGTERM, SIGPIPE};

extern "C" void removeUnfinishedFileAndStop(int signal) {
    if (unfinishedFileArmed != 0)
        ::unlink(unfinishedFileName);
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

// Holds the stopping signals back while a file and the record of its name change together.
class StoppingSignalsHeld {
public:
    StoppingSignalsHeld() {
        sigset_t held;
        sigemptyset(&held);
        for (const int signal : kStoppingSignals)
            sigaddset(&held, signal);
        sigprocmask(SIG_BLOCK, &held, &previous_);
    }
    ~StoppingSignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
    StoppingSignalsHeld(const StoppingSignalsHeld&) = delete;
    StoppingSignalsHeld& operator=(const StoppingSignalsHeld&) = delete;

private:
    sigset_t previous_;
};

// The real tool opens the target only once the flash is read, and fails there when the file may not be written.
// A file without any write permission bit is refused to root as well, who could write it: a backup is never
// put in the place of a file its owner keeps read-only.
void refuseReadOnlyTarget(const fs::path& target) {
    struct stat status{};
    if (::stat(target.c_str(), &status) != 0 || S_ISDIR(status.st_mode))
        return;
    const bool noWritePermission = (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    if (noWritePermission || (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES))
        throw PermissionDenied(textOfPath(target));
}

} // namespace

struct ReplacementFile::Unfinished {
    explicit Unfinished(fs::path target) : target(std::move(target)) {
        const fs::path folder = this->target.has_parent_path() ? this->target.parent_path() : fs::path(".");
        std::string name = (folder / ".esptool-sim-XXXXXX").string();
        if (name.size() >= sizeof unfinishedFileName)
            throw failure(ENAMETOOLONG);
        const StoppingSignalsHeld held;
        descriptor = ::mkostemp(name.data(), O_CLOEXEC);
        if (descriptor < 0)
            throw failure(errno);
        // Made like any new file, not private as a temporary file is.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(descriptor, 0666 & ~mask);
        temporary = name;
        std::copy(name.c_str(), name.c_str() + name.size() + 1, unfinishedFileName);
        unfinishedFileArmed = 1;
        removeOnStoppingSignals();
    }

    ~Unfinished() {
        const StoppingSignalsHeld held;
        if (descriptor >= 0)
            ::close(descriptor);
        if (!committed)
            ::unlink(temporary.c_str());
        unfinishedFileArmed = 0;
        restoreSignalHandlers();
    }

    FatalError failure(int error) const {
        return FatalError("cannot write " + target.string() + ": " + systemError(error));
    }

    // A signal that the run was told to ignore stays ignored.
    void removeOnStoppingSignals() {
        struct sigaction handler{};
        handler.sa_handler = removeUnfinishedFileAndStop;
        sigemptyset(&handler.sa_mask);
        for (std::size_t i = 0; i < kStoppingSignals.size(); ++i) {
            sigaction(kStoppingSignals[i], nullptr, &previous[i]);
            if (previous[i].sa_handler != SIG_IGN)
                sigaction(kStoppingSignals[i], &handler, nullptr);
        }
    }

    void restoreSignalHandlers() {
        for (std::size_t i = 0; i < kStoppingSignals.size(); ++i)
            sigaction(kStoppingSignals[i], &previous[i], nullptr);
    }

    fs::path target;
    std::string temporary;
    int descriptor = -1;
    bool committed = false;
    std::array<struct sigaction, kStoppingSignals.size()> previous{};
};

ReplacementFile::ReplacementFile(fs::path target) : unfinished_(std::make_unique<Unfinished>(std::move(target))) {}

ReplacementFile::~ReplacementFile() = default;

void ReplacementFile::write(const char* bytes, std::size_t count) {
    while (count > 0) {
        const ssize_t written = ::write(unfinished_->descriptor, bytes, count);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            throw unfinished_->failure(errno);
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
}

void ReplacementFile::commit() {
    refuseReadOnlyTarget(unfinished_->target);
    const StoppingSignalsHeld held;
    const int closed = ::close(std::exchange(unfinished_->descriptor, -1));
    if (closed != 0)
        throw unfinished_->failure(errno);
    if (::rename(unfinished_->temporary.c_str(), unfinished_->target.c_str()) != 0)
        throw unfinished_->failure(errno);
    unfinished_->committed = true;
}

} // namespace sim
