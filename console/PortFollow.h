#pragma once

#include <string>
#include <vector>

// The port box following the system's ports between runs: a fresh list merged into the box's state so that the
// user's choice stays while its port exists. Names are bytes in the system's code page, as the list gives them.

struct FollowedPorts {
    std::vector<std::string> ports; // the box's new entries: the fresh list as it is
    bool listChanged = false;       // false: the box already holds these entries and is left alone
    int chosenIndex = -1;           // the entry to keep chosen, -1 for none
    bool chosenVanished = false;    // a port was chosen and is no longer listed, so the log can say so
};

// Merges `freshPorts` into a box that lists `currentPorts` with `chosen` as its text (empty: nothing chosen).
// The choice is kept at its name's first entry in the fresh list while the name is listed there; a choice
// that is no longer listed leaves the box without one.
FollowedPorts followPorts(const std::vector<std::string>& currentPorts, const std::string& chosen,
                          const std::vector<std::string>& freshPorts);
