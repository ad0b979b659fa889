#pragma once

#include "platform/Environment.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// Ends a process that a helper left behind, by its id.
void killProcess(long id);

// Whether the process of that id, which need not be a child of this one, has ended or ends within `timeout`: its
// end wakes the wait.
bool processEndsWithin(long id, std::chrono::milliseconds timeout);

// The process id printed on the line that begins with `label` and a space; 0 before that line has come.
inline long idAfter(const std::string& text, const std::string& label) {
    const size_t at = text.find(label + ' ');
    if (at == std::string::npos || text.find('\n', at) == std::string::npos)
        return 0;
    return std::stol(text.substr(at + label.size() + 1));
}

// Whether two names name the same environment variable: on Windows, whatever the case of their letters.
bool sameVariableName(const std::string& a, const std::string& b);

// Sets a variable of this process's environment, the one children inherit; removes it without a value.
void writeEnvironmentVariable(const std::string& name, const std::optional<std::string>& value);

// A variable of this process's environment, which children inherit, set (or removed, without a value) for
// the object's lifetime.
class ScopedEnvironmentVariable {
public:
    ScopedEnvironmentVariable(std::string name, const std::optional<std::string>& value)
        : name_(std::move(name)), previous_(environmentVariable(name_)) {
        writeEnvironmentVariable(name_, value);
    }
    ~ScopedEnvironmentVariable() { writeEnvironmentVariable(name_, previous_); }
    ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
    ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

private:
    std::string name_;
    std::optional<std::string> previous_;
};

// The variables among `names` in a child's printed environment, as "NAME=value" lines in order, each found by
// the system's rule for variable names.
inline std::vector<std::string> variablesNamed(const std::string& environment, const std::vector<std::string>& names) {
    std::vector<std::string> found;
    std::istringstream lines(environment);
    for (std::string line; std::getline(lines, line);) {
        const std::string name = line.substr(0, line.find('='));
        if (std::any_of(names.begin(), names.end(),
                        [&](const std::string& wanted) { return sameVariableName(name, wanted); }))
            found.push_back(line);
    }
    std::sort(found.begin(), found.end());
    return found;
}
