#include "platform/SearchPath.h"

#include "platform/SystemText_win.h"

#include <windows.h>

// pip's launcher, named as Espressif's own Windows executable.
const std::vector<std::string>& installedToolNames() {
    static const std::vector<std::string> names = {"esptool.exe"};
    return names;
}

std::string processSearchPath() {
    // The system's own environment, which children inherit, rather than the C runtime's copy.
    const DWORD size = ::GetEnvironmentVariableA("PATH", nullptr, 0);
    if (size == 0)
        return "";
    std::string value(size, '\0');
    value.resize(::GetEnvironmentVariableA("PATH", value.data(), size));
    return value;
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
