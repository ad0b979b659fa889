#pragma once

#include <ostream>

// The base of a table's case: its name, first in the case's braces, is what GoogleTest prints for it, in a
// failure's message and, through testing::PrintToStringParamName(), in the test's name, instead of its bytes.
template <typename Case> struct NamedCase {
    const char* name;

    // Found by argument-dependent lookup; a function, not a template, so that it wins over GoogleTest's own.
    friend void PrintTo(const Case& testCase, std::ostream* out) { *out << testCase.name; }
};
