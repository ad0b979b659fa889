/*
 * Turns the folders under a process root into process numbers, link paths and a process's state
 * and group. A number from listedProcesses becomes a path through processFolder, which
 * openFileLinks and processStat take. Nothing is kept between calls, so a process that ends in
 * between just yields an empty result.
 */
#include "platform/ProcessFolders_linux.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include <dirent.h>

namespace {
// The names in a folder, "." and ".." left out; nothing when it cannot be read.
std::optional<std::vector<std::string>> folderEntries(const std::string& path) {
    // The deleter is not run for a null pointer, so a failed opendir closes nothing.
    const std::unique_ptr<DIR, int (*)(DIR*)> folder(::opendir(path.c_str()), &::closedir);
    if (!folder)
        return std::nullopt;
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(folder.get()))
        if (entry->d_name[0] != '.')
            names.emplace_back(entry->d_name);
    return names;
}

std::optional<long> processNumber(const std::string& name) {
    char* end = nullptr;
    errno = 0;
    const long number = std::strtol(name.c_str(), &end, 10);
    // strtol alone would accept leading blanks or a sign, hence the check for a first digit.
    // "12ab" stops at 'a' and is refused; a number too large for long sets errno, cleared
    // beforehand.
    if (name.front() < '0' || name.front() > '9' || *end != '\0' || errno != 0)
        return std::nullopt;
    return number;
}
} // namespace

std::optional<std::vector<long>> listedProcesses(const std::string& processRoot) {
    const std::optional<std::vector<std::string>> names = folderEntries(processRoot);
    if (!names)
        return std::nullopt;
    std::vector<long> numbers;
    for (const std::string& name : *names)
        if (const std::optional<long> number = processNumber(name))
            numbers.push_back(*number);
    // readdir promises no order.
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

std::string processFolder(long pid, const std::string& processRoot) {
    return processRoot + "/" + std::to_string(pid);
}

std::vector<std::string> openFileLinks(const std::string& processFolder) {
    const std::string openFiles = processFolder + "/fd";
    std::vector<std::string> links;
    for (const std::string& name : folderEntries(openFiles).value_or(std::vector<std::string>()))
        links.push_back(openFiles + "/" + name);
    return links;
}

std::optional<ProcessStat> processStat(const std::string& processFolder) {
    std::ifstream stat(processFolder + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return std::nullopt;
    // The command's name, in parentheses, may hold any character: the fields after it are read from its end.
    const size_t nameEnd = line.rfind(')');
    if (nameEnd == std::string::npos)
        return std::nullopt;
    // From "7 (a) b) S 1 7" this leaves " S 1 7": state 'S', parent 1, group 7. The parent is read
    // only to get past it.
    std::istringstream fields(line.substr(nameEnd + 1));
    ProcessStat process;
    long parent = 0;
    if (!(fields >> process.state >> parent >> process.group))
        return std::nullopt;
    return process;
}
