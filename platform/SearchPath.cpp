#include "platform/SearchPath.h"

#include "platform/Environment.h"
#include "platform/Paths.h"

namespace {
std::string pathInFolder(const std::string& folder, const std::string& name) {
    const char last = folder.back();
    if (last == kNativeSeparator || last == '/')
        return folder + name;
    return folder + kNativeSeparator + name;
}
} // namespace

std::string processSearchPath() {
    return environmentVariable("PATH").value_or("");
}

std::optional<std::string> findInSearchPath(const std::vector<std::string>& names, const std::string& searchPath) {
    const std::vector<std::string> folders = searchPathFolders(searchPath);
    for (const std::string& name : names) {
        for (const std::string& folder : folders) {
            if (!isAbsolutePath(folder))
                continue;
            const std::string candidate = pathInFolder(folder, name);
            if (isRunnableFile(candidate))
                return candidate;
        }
    }
    return std::nullopt;
}
