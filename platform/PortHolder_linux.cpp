#include "platform/LinkTarget_posix.h"
#include "platform/PortHolder.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>

namespace {
using Folder = std::unique_ptr<DIR, int (*)(DIR*)>;

Folder openFolder(const std::string& path) {
    return Folder(::opendir(path.c_str()), &::closedir);
}

std::optional<long> processNumber(const char* name) {
    char* end = nullptr;
    errno = 0;
    const long number = std::strtol(name, &end, 10);
    if (*name < '0' || *name > '9' || *end != '\0' || errno != 0)
        return std::nullopt;
    return number;
}

std::vector<long> processNumbers(const std::string& processRoot) {
    std::vector<long> numbers;
    const Folder folder = openFolder(processRoot);
    if (!folder)
        return numbers;
    while (const dirent* entry = ::readdir(folder.get()))
        if (const std::optional<long> number = processNumber(entry->d_name))
            numbers.push_back(*number);
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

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
    const std::string openFiles = processFolder + "/fd";
    const Folder folder = openFolder(openFiles);
    if (!folder)
        return false; // another user's process, or one that has just ended
    while (const dirent* entry = ::readdir(folder.get()))
        if (entry->d_name[0] != '.' && opensDevice(openFiles + "/" + entry->d_name, device))
            return true;
    return false;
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
    for (const long pid : processNumbers(processRoot)) {
        const std::string processFolder = processRoot + "/" + std::to_string(pid);
        if (!holdsDevice(processFolder, device))
            continue;
        // A process that ended meanwhile has no name left, and no longer holds the port.
        if (std::string name = programName(processFolder); !name.empty())
            return PortHolder{std::move(name), pid};
    }
    return std::nullopt;
}
