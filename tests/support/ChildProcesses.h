#pragma once

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <csignal>
#include <cstdlib>

#include <sys/types.h>
#endif

// Ends a process that a helper left behind, by its id.
inline void killProcess(long id) {
#ifdef _WIN32
    if (HANDLE process = ::OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(id))) {
        ::TerminateProcess(process, 1);
        ::CloseHandle(process);
    }
#else
    ::kill(static_cast<pid_t>(id), SIGKILL);
#endif
}

// A variable of this process's environment, which children inherit, set (or removed, without a value) for
// the object's lifetime.
class ScopedEnvironmentVariable {
public:
    ScopedEnvironmentVariable(std::string name, const std::optional<std::string>& value)
        : name_(std::move(name)), previous_(read(name_)) {
        write(name_, value);
    }
    ~ScopedEnvironmentVariable() { write(name_, previous_); }
    ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
    ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

private:
#ifdef _WIN32
    // The system's own environment, which a child inherits, rather than the C runtime's copy.
    static std::optional<std::string> read(const std::string& name) {
        const DWORD size = ::GetEnvironmentVariableA(name.c_str(), nullptr, 0);
        if (size == 0)
            return std::nullopt;
        std::string value(size, '\0');
        value.resize(::GetEnvironmentVariableA(name.c_str(), value.data(), size));
        return value;
    }
    static void write(const std::string& name, const std::optional<std::string>& value) {
        ::SetEnvironmentVariableA(name.c_str(), value ? value->c_str() : nullptr);
    }
#else
    static std::optional<std::string> read(const std::string& name) {
        const char* value = std::getenv(name.c_str());
        return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
    }
    static void write(const std::string& name, const std::optional<std::string>& value) {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
#endif

    std::string name_;
    std::optional<std::string> previous_;
};

// The variables among `names` in a child's printed environment, as "NAME=value" lines in order. Windows
// compares names without regard to case, so there a variable is found whatever the case of its name.
inline std::vector<std::string> variablesNamed(const std::string& environment, const std::vector<std::string>& names) {
    const auto sameName = [](const std::string& a, const std::string& b) {
#ifdef _WIN32
        return _stricmp(a.c_str(), b.c_str()) == 0;
#else
        return a == b;
#endif
    };
    std::vector<std::string> found;
    std::istringstream lines(environment);
    for (std::string line; std::getline(lines, line);) {
        const std::string name = line.substr(0, line.find('='));
        if (std::any_of(names.begin(), names.end(), [&](const std::string& wanted) { return sameName(name, wanted); }))
            found.push_back(line);
    }
    std::sort(found.begin(), found.end());
    return found;
}
