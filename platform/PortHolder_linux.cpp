#include "platform/PortHolder.h"

#include "platform/LinkTarget_posix.h"
#include "platform/ProcessFolders_linux.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <vector>

#include <sys/stat.h>

namespace {
// The device file as the open-file links name it: the path with its links resolved, such as /dev/ttyUSB0 for
// /dev/serial/by-id/usb-1a86_USB_Serial-if00-port0. A path that is not there is taken as written.
std::string resolvedPath(const std::string& path) {
    const std::unique_ptr<char, void (*)(void*)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    return resolved ? std::string(resolved.get()) : path;
}

struct DeviceFile {
    std::string path;
    std::optional<struct stat> status; // nothing when it cannot be looked at
};

bool sameFile(const struct stat& one, const struct stat& other) {
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// An open file names the device by its path; on a live system the file itself is compared too, which finds the
// device under any of its names.
bool opensDevice(const std::string& openFileLink, const DeviceFile& device) {
    if (linkTarget(openFileLink) == device.path)
        return true;
    struct stat status{};
    return device.status && ::stat(openFileLink.c_str(), &status) == 0 && sameFile(status, *device.status);
}

bool holdsDevice(const std::string& processFolder, const DeviceFile& device) {
    const std::vector<std::string> links = openFileLinks(processFolder);
    return std::any_of(links.begin(), links.end(), [&](const std::string& link) { return opensDevice(link, device); });
}

std::string programName(const std::string& processFolder) {
    std::ifstream comm(processFolder + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}
} // namespace

std::optional<PortHolder> findPortHolder(const std::string& devicePath, const std::string& processRoot) {
    // Only a file's full path names something a process holds open; a port such as "COM3" or socket:// does not.
    if (devicePath.empty() || devicePath.front() != '/')
        return std::nullopt;
    DeviceFile device{resolvedPath(devicePath), std::nullopt};
    struct stat status{};
    if (::stat(device.path.c_str(), &status) == 0)
        device.status = status;
    for (const long pid : listedProcesses(processRoot).value_or(std::vector<long>())) {
        const std::string folder = processFolder(pid, processRoot);
        if (!holdsDevice(folder, device))
            continue;
        // A process that ended meanwhile has no name left, and no longer holds the port.
        if (std::string name = programName(folder); !name.empty())
            return PortHolder{std::move(name), pid};
    }
    return std::nullopt;
}
