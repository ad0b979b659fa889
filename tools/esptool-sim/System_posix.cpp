#include "System.h"

#include "Text.h"

namespace fs = std::filesystem;

namespace sim {

fs::path pathFromText(const std::string& text) {
    return text;
}

std::string textOfPath(const fs::path& path) {
    return path.string();
}

std::optional<fs::path> userCacheFolder() {
    if (const auto cache = environmentValue("XDG_CACHE_HOME"))
        return fs::path(*cache);
    if (const auto home = environmentValue("HOME"))
        return fs::path(*home) / ".cache";
    return std::nullopt;
}

// POSIX streams never change the bytes.
void writeStandardStreamsUnchanged() {}

} // namespace sim
