#pragma once

#include <string>

// Windows starts a program only by its whole file name: no extension is assumed.
#ifdef _WIN32
inline const std::string kProgramSuffix = ".exe";
#else
inline const std::string kProgramSuffix;
#endif

// The small programs of tests/helpers, started by the tests as children.
inline std::string helperProgram(const std::string& name) {
    return std::string(FLASHDOCK_HELPER_DIR) + '/' + name + kProgramSuffix;
}
