#include "platform/Platform.h"

#include "platform/QtPlatform.h"

namespace {
Platform* installed = nullptr;
}

Platform& platform() {
    if (installed == nullptr) {
        static QtPlatform qtPlatform;
        installed = &qtPlatform;
    }
    return *installed;
}

PlatformOverride::PlatformOverride(Platform& replacement) : previous_(&platform()) { installed = &replacement; }

PlatformOverride::~PlatformOverride() { installed = previous_; }
