#pragma once

#include <optional>
#include <string>
#include <vector>

// Finding a program the user installed, as a command prompt finds a command: in the folders of the search path,
// the value of the PATH variable. Paths are bytes in the system's code page.

// The names the installed flashing tool goes by on this system's search path, the newest first.
const std::vector<std::string>& installedToolNames();

// This process's search path; empty when PATH is not set.
std::string processSearchPath();

// The folders of a search path, in order, as written: split at ':' (POSIX) or ';' (Windows, where a folder
// that holds a ';' is written in double quotes, which are dropped).
std::vector<std::string> searchPathFolders(const std::string& searchPath);

// A path that names the same file whatever the current folder: "/..." on POSIX; "C:\..." or "\\server\..."
// on Windows.
bool isAbsolutePath(const std::string& path);

// A file the user may start: a regular file, or a link to one, with execute permission on POSIX; any regular
// file on Windows, which starts a program by its name. A folder never counts.
bool isRunnableFile(const std::string& path);

// The full path of the first of `names` found as a runnable file in a folder of `searchPath`: every folder is
// searched for a name before the next name is tried. Folders written as empty or relative entries are passed
// over. POSIX reads an empty entry as the current folder and a relative one from the current folder, which for
// a program started from a desktop menu is whatever folder it happened to be started in: a file there is not a
// program the user installed, and the current folder is searched on its own terms before the search path.
std::optional<std::string> findInSearchPath(const std::vector<std::string>& names, const std::string& searchPath);
