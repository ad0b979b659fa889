#include "platform/DeviceAccess.h"

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace {
std::string nameOfGroup(gid_t group) {
    const long bufferSize = sysconf(_SC_GETGR_R_SIZE_MAX);
    std::vector<char> buffer(bufferSize > 0 ? static_cast<std::size_t>(bufferSize) : 16384);
    struct group entry{};
    struct group* found = nullptr;
    if (getgrgid_r(group, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr)
        return found->gr_name;
    return std::to_string(group);
}
} // namespace

std::optional<std::string> groupToOpenDevice(const std::string& path) {
    // The user's real identity, the one the flashing tool runs with.
    if (access(path.c_str(), R_OK | W_OK) == 0 || (errno != EACCES && errno != EPERM))
        return std::nullopt;
    struct stat status{};
    if (stat(path.c_str(), &status) != 0)
        return std::nullopt;
    return nameOfGroup(status.st_gid);
}
