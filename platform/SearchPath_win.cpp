#include "platform/SearchPath.h"

#include "platform/SystemText_win.h"

#include <windows.h>

// pip's launcher, named as Espressif's own Windows executable.
const std::vector<std::string>& installedToolNames() {
    static const std::vector<std::string> names = {"esptool.exe"};
    return names;
}

std::vector<std::string> searchPathFolders(const std::string& searchPath) {
    std::vector<std::string> folders(1);
    bool quoted = false;
    for (const char c : searchPath) {
        if (c == '"')
            quoted = !quoted;
        else if (c == ';' && !quoted)
            folders.emplace_back();
        else
            folders.back() += c;
    }
    return folders;
}

bool isAbsolutePath(const std::string& path) {
    const auto isSeparator = [](char c) { return c == '\\' || c == '/'; };
    const bool fromDriveRoot = path.size() >= 3 && path[1] == ':' && isSeparator(path[2]);
    const bool onServer = path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1]);
    return fromDriveRoot || onServer;
}

bool isRunnableFile(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesW(wideText(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}
