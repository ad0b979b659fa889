#pragma once

#include <string>

// `text` without the characters of `blanks` at either end.
inline std::string trimmed(const std::string& text, const char* blanks) {
    const std::string::size_type first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}
