#include "platform/qt/Platform.h"

#include "platform/qt/QtPlatform.h"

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

PlatformOverride::PlatformOverride(Platform& replacement) : ScopedOverride(installed, &replacement) {}
