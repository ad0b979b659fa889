#pragma once

#include <functional>
#include <memory>

// The system's own word that serial devices came or went: udev on Linux, device-change messages on Windows.

// A running watch; destroying it stops the watch.
class PortWatch {
public:
    virtual ~PortWatch() = default;
};

// Starts watching. `changed` is called on the calling thread, from its event loop, after devices came or went;
// a burst of changes may come as one call. Nothing when the system gives no such word here (Linux without a
// udev daemon, as in many containers).
std::unique_ptr<PortWatch> watchSystemPorts(std::function<void()> changed);

// Whether ports are listed that no system notification covers: those of FLASHDOCK_PORT_FOLDER on Linux,
// where the simulated tool plugs its ports in.
bool portsListedWithoutNotification();
