#pragma once

#include <optional>
#include <string>
#include <vector>

// The processes as the system shows them: one folder each under the process root (/proc on a live system; tests
// give a recorded tree), named by the process's number.

// The numbers of the processes shown, in ascending order; nothing when the root cannot be read.
std::optional<std::vector<long>> listedProcesses(const std::string& processRoot = "/proc");

// The folder of the process `pid`.
std::string processFolder(long pid, const std::string& processRoot = "/proc");

// The paths of the links in the process's folder that name its open files; none when they cannot be read (another
// user's process, or one that has just ended).
std::vector<std::string> openFileLinks(const std::string& processFolder);

// What the stat line in a process's folder says of it.
struct ProcessStat {
    char state = 0; // the state letter: 'R' running, 'S' asleep, 'D' waiting in the kernel, 'Z' ended, ...
    long group = 0; // its process group

    // Ended, though maybe not yet collected by its parent.
    bool ended() const { return state == 'Z' || state == 'X'; }
};

// Nothing once the process is gone.
std::optional<ProcessStat> processStat(const std::string& processFolder);
