#include "platform/Paths.h"

#include <algorithm>

std::string withSeparator(std::string path, char separator) {
    std::replace(path.begin(), path.end(), '/', separator);
    return path;
}

std::string toNativeSeparators(const std::string& path) {
    return withSeparator(path, kNativeSeparator);
}
