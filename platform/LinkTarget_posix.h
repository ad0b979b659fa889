#pragma once

#include <climits>
#include <string>

#include <unistd.h>

// What the symbolic link at `path` points to, as written in it; empty when `path` is no link.
inline std::string linkTarget(const std::string& path) {
    char target[PATH_MAX];
    const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
    return length > 0 ? std::string(target, static_cast<size_t>(length)) : std::string();
}
