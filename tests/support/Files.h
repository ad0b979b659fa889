#pragma once

// Whole files read and written at once, and everything in a folder, for tests that look at what is on disk.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

inline std::string fileContents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeFileContents(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

inline std::set<std::filesystem::path> everythingUnder(const std::filesystem::path& folder) {
    std::set<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        paths.insert(entry.path());
    return paths;
}
