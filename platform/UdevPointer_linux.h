#pragma once

#include <libudev.h>

#include <memory>

// libudev's objects, each released by its own unref when its owner goes away.
struct UdevRelease {
    void operator()(udev* context) const { udev_unref(context); }
    void operator()(udev_enumerate* enumeration) const { udev_enumerate_unref(enumeration); }
    void operator()(udev_device* device) const { udev_device_unref(device); }
    void operator()(udev_monitor* monitor) const { udev_monitor_unref(monitor); }
    void operator()(udev_queue* queue) const { udev_queue_unref(queue); }
};
template <typename T> using UdevPointer = std::unique_ptr<T, UdevRelease>;
