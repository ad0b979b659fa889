#pragma once

// A port held by one run at a time, as an operating system gives a serial port to one program at a time.

#include "Text.h"

#include <filesystem>
#include <memory>
#include <string>

namespace sim {

// Another run has the port open: the real tool's message for a serial port in use, in the words it uses on
// this system.
struct PortBusy : FatalError {
    explicit PortBusy(const std::string& port);
};

// One run's exclusive use of a port, held for as long as the object lives. The hold is a lock on the file
// `port-NAME.lock` in the state folder, which the system gives back however the run ends, so a run that is
// stopped in any way gives the port back.
class PortLock {
public:
    // Throws PortBusy at once when another run holds the port.
    static PortLock acquire(const std::filesystem::path& stateDirectory, const std::string& port);

    // Handed out by acquire() without a move, which C++17 guarantees; never copied or moved.
    PortLock(PortLock&&) = delete;
    PortLock& operator=(PortLock&&) = delete;
    ~PortLock();

    const std::filesystem::path& stateDirectory() const { return stateDirectory_; }
    const std::string& port() const { return port_; }

private:
    // The open lock file, in the system's own terms.
    struct LockedFile;

    PortLock(std::filesystem::path stateDirectory, std::string port, std::unique_ptr<LockedFile> lockedFile);

    std::filesystem::path stateDirectory_;
    std::string port_;
    std::unique_ptr<LockedFile> lockedFile_;
};

// The file whose lock holds the port. It sits beside the chip's folder, which is there before the chip is and
// never goes away, so every run of a port locks the same file.
std::filesystem::path lockFileOf(const std::filesystem::path& stateDirectory, const std::string& port);

} // namespace sim
