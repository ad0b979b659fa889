#include "ReplacementFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <utility>

namespace fs = std::filesystem;

namespace sim {

namespace {

// The name of the file that a signal's handler removes, kept where a handler may read it.
char unfinishedFileName[PATH_MAX];
volatile std::sig_atomic_t unfinishedFileArmed = 0;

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

} // namespace

ReplacementFile::ReplacementFile(fs::path target) : target_(std::move(target)) {
    const fs::path folder = target_.has_parent_path() ? target_.parent_path() : fs::path(".");
    std::string name = (folder / ".esptool-sim-XXXXXX").string();
    if (name.size() >= sizeof unfinishedFileName)
        throw failure(ENAMETOOLONG);
    const StoppingSignalsHeld held;
    descriptor_ = ::mkostemp(name.data(), O_CLOEXEC);
    if (descriptor_ < 0)
        throw failure(errno);
    // Made like any new file, not private as a temporary file is.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(descriptor_, 0666 & ~mask);
    temporary_ = name;
    std::copy(name.c_str(), name.c_str() + name.size() + 1, unfinishedFileName);
    unfinishedFileArmed = 1;
    removeOnStoppingSignals();
}

ReplacementFile::~ReplacementFile() {
    const StoppingSignalsHeld held;
    if (descriptor_ >= 0)
        ::close(descriptor_);
    if (!committed_)
        ::unlink(temporary_.c_str());
    unfinishedFileArmed = 0;
    restoreSignalHandlers();
}

void ReplacementFile::write(const char* bytes, std::size_t count) {
    while (count > 0) {
        const ssize_t written = ::write(descriptor_, bytes, count);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            throw failure(errno);
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
}

void ReplacementFile::commit() {
    const StoppingSignalsHeld held;
    const int closed = ::close(std::exchange(descriptor_, -1));
    if (closed != 0)
        throw failure(errno);
    if (::rename(temporary_.c_str(), target_.c_str()) != 0)
        throw failure(errno);
    committed_ = true;
}

FatalError ReplacementFile::failure(int error) const {
    return FatalError("cannot write " + target_.string() + ": " + systemError(error));
}

void ReplacementFile::removeOnStoppingSignals() {
    struct sigaction handler {};
    handler.sa_handler = removeUnfinishedFileAndStop;
    sigemptyset(&handler.sa_mask);
    for (std::size_t i = 0; i < kStoppingSignals.size(); ++i) {
        sigaction(kStoppingSignals[i], nullptr, &previous_[i]);
        if (previous_[i].sa_handler != SIG_IGN)
            sigaction(kStoppingSignals[i], &handler, nullptr);
    }
}

void ReplacementFile::restoreSignalHandlers() {
    for (std::size_t i = 0; i < kStoppingSignals.size(); ++i)
        sigaction(kStoppingSignals[i], &previous_[i], nullptr);
}

} // namespace sim
