#pragma once

// What the simulated tool needs of the system beyond standard C++: file names in the system's own encoding,
// the user's cache folder, and standard streams that carry bytes unchanged.

#include <filesystem>
#include <optional>
#include <string>

namespace sim {

// Arguments, environment values and printed text are bytes in the system's encoding (on Windows its code
// page), and file names go between bytes and paths by the system's own rules, so a name is printed with the
// bytes it was given in.
std::filesystem::path pathFromText(const std::string& text);
std::string textOfPath(const std::filesystem::path& path);

// The folder where the user's programs keep what they can make again: the XDG cache folder, by default
// ~/.cache, or on Windows the local application data folder. None when the system names none.
std::optional<std::filesystem::path> userCacheFolder();

// Standard output and error carry the bytes written to them, so that every system's run ends its lines with
// LF alone and prints the same bytes.
void writeStandardStreamsUnchanged();

} // namespace sim
