#include "platform/SearchPath.h"

#include <sys/stat.h>
#include <unistd.h>

// The command that pip, pipx and the distributions install: "esptool" from release 4.8 on, "esptool.py" before.
const std::vector<std::string>& installedToolNames() {
    static const std::vector<std::string> names = {"esptool", "esptool.py"};
    return names;
}

std::vector<std::string> searchPathFolders(const std::string& searchPath) {
    std::vector<std::string> folders(1);
    for (const char c : searchPath) {
        if (c == ':')
            folders.emplace_back();
        else
            folders.back() += c;
    }
    return folders;
}

bool isAbsolutePath(const std::string& path) {
    return !path.empty() && path.front() == '/';
}

bool isRunnableFile(const std::string& path) {
    struct stat status{};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && ::access(path.c_str(), X_OK) == 0;
}
