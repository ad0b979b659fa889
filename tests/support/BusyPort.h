#pragma once

// What the simulated tool says of a port that another run holds: the real tool's two lines, as it prints them
// on this system.

#include <gmock/gmock.h>

#include <string>

// The first line of the real tool's report of a port that another program holds.
inline std::string busyPortLine(const std::string& port) {
    return "Could not open " + port + ", the port is busy or doesn't exist.";
}

// Its second line: the reason, as pyserial words it on this system.
#ifdef _WIN32
// The words in the middle are the system's own, in its language.
inline ::testing::Matcher<std::string> isBusyPortReason(const std::string& port) {
    return ::testing::AllOf(::testing::StartsWith("(could not open port '" + port + "': PermissionError(13, '"),
                            ::testing::EndsWith("', None, 5))"));
}
#else
inline ::testing::Matcher<std::string> isBusyPortReason(const std::string& port) {
    return ::testing::Eq("([Errno 16] could not open port " + port + ": [Errno 16] Device or resource busy: '" + port +
                         "')");
}
#endif
