#pragma once

#include <string>

// The small programs of tests/helpers, started by the tests as children.
inline std::string helperProgram(const std::string& name) {
    return std::string(FLASHDOCK_HELPER_DIR) + '/' + name;
}
