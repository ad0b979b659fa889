#pragma once

#include <string>

// The separator the system writes between the folders of a path. Qt's dialogs and Windows itself accept '/'
// as well, but a path shown to the user or joined with the system's own separator reads as one kind.
#ifdef _WIN32
inline constexpr char kNativeSeparator = '\\';
#else
inline constexpr char kNativeSeparator = '/';
#endif

// Whether the system's file names ignore letter case, so that "FW/b.bin" and "fw/b.bin" name one file: on
// Windows they do, on Linux they are two files.
#ifdef _WIN32
inline constexpr bool kFileNamesIgnoreCase = true;
#else
inline constexpr bool kFileNamesIgnoreCase = false;
#endif

// The path with every '/' written as `separator`.
std::string withSeparator(std::string path, char separator);

// The path with the system's own separators.
std::string toNativeSeparators(const std::string& path);
