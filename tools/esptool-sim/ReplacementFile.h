#pragma once

// A file written whole or not at all, for a backup that must not destroy the file it replaces.

#include <cstddef>
#include <filesystem>
#include <memory>

namespace sim {

// A file that takes the place of `target` only when committed. Until then the bytes go to a fresh file of
// its own beside the target, `.esptool-sim-` and six letters or digits, created so that it never replaces one
// that is there. That file is removed on every failure the run sees: an error, the object's end without a
// commit, and a stop the system announces (on POSIX the signals SIGHUP, SIGINT, SIGTERM and SIGPIPE, unless
// the run was told to ignore them; on Windows Ctrl-C, Ctrl-Break, the console's closing, logoff and shutdown).
// A run killed outright may leave it behind; the target is as it was even then. Errors are FatalErrors that
// name the target and the system's reason.
class ReplacementFile {
public:
    explicit ReplacementFile(std::filesystem::path target);
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    void write(const char* bytes, std::size_t count);
    // Puts the whole file in the target's place.
    void commit();

private:
    // The unfinished file, in the system's own terms.
    struct Unfinished;
    std::unique_ptr<Unfinished> unfinished_;
};

} // namespace sim
