#pragma once

// The file that a backup writes: it replaces its target only once the whole of it is written, and what was
// written of it is removed when the run fails or a signal stops it.

#include "Text.h"

#include <array>
#include <csignal>
#include <cstddef>
#include <filesystem>
#include <string>

namespace sim {

// The signals that stop a run on the way: the user's interrupt and hang-up, a request to end, and a
// reader that has gone away.
constexpr std::array<int, 4> kStoppingSignals = {SIGHUP, SIGINT, SIGTERM, SIGPIPE};

// A file that takes the place of `target` only when committed. Until then the bytes go to a fresh file of
// its own beside the target, created so that it never replaces one that is there, and removed on every
// failure the run sees: an error, or a signal that stops the run.
class ReplacementFile {
public:
    explicit ReplacementFile(std::filesystem::path target);
    ~ReplacementFile();

    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    void write(const char* bytes, std::size_t count);
    void commit();

private:
    FatalError failure(int error) const;

    // A signal that the run was told to ignore stays ignored.
    void removeOnStoppingSignals();
    void restoreSignalHandlers();

    std::filesystem::path target_;
    std::string temporary_;
    int descriptor_ = -1;
    bool committed_ = false;
    std::array<struct sigaction, kStoppingSignals.size()> previous_{};
};

} // namespace sim
