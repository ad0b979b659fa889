#include "System.h"

#include "platform/SystemText_win.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <shlobj.h>

#include <cstdio>

namespace fs = std::filesystem;

namespace sim {

// The C++ library would read the bytes of a name as Latin-1 and write UTF-8; the system's code page is what
// the tool's arguments come in and what its output is read in.
fs::path pathFromText(const std::string& text) {
    return fs::path(wideText(text));
}

std::string textOfPath(const fs::path& path) {
    return systemBytes(path.wstring());
}

std::optional<fs::path> userCacheFolder() {
    PWSTR folder = nullptr;
    std::optional<fs::path> found;
    if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &folder)))
        found = fs::path(folder);
    ::CoTaskMemFree(folder);
    return found;
}

// The C runtime opens them in text mode, which writes every LF as CR LF.
void writeStandardStreamsUnchanged() {
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

} // namespace sim
