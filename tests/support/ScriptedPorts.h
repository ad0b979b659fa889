#pragma once

#include "platform/PortSource.h"

#include <string>
#include <utility>
#include <vector>

// The system's serial ports replaced, for as long as the object lives, by a list the test writes.
class ScriptedPorts {
public:
    // The ports the system has from now on, in the order it lists them.
    void presentPorts(std::vector<std::string> ports) { ports_ = std::move(ports); }

private:
    std::vector<std::string> ports_;
    PortSourceOverride useScript_{[this] { return ports_; }};
};
