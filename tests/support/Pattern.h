#pragma once

#include <cstddef>
#include <string>

constexpr size_t kPatternPeriod = 251;

// The bytes write_bytes writes: every value 0 to 250 in turn, NUL included, so any loss, repetition or
// reordering shows.
inline std::string patternBytes(size_t from, size_t count) {
    std::string bytes(count, '\0');
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<char>((from + i) % kPatternPeriod);
    return bytes;
}
