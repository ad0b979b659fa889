#pragma once

#include <optional>
#include <string>

// A variable of this process's environment, the one its children inherit, as bytes in the system's code page;
// none when it is not set. On Windows that is the system's own environment rather than the C runtime's copy.
std::optional<std::string> environmentVariable(const std::string& name);
