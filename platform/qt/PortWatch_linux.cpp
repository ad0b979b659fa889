#include "platform/NamedPorts.h"
#include "platform/PortWatch.h"
#include "platform/UdevPointer_linux.h"

#include <QSocketNotifier>

#include <cstring>

namespace {
// udev announces a device once its rules have run and its device file is in place, so a list read on the
// announcement finds it. Without the daemon a monitor opens but nothing ever arrives.
bool udevDaemonRuns(udev& context) {
    const UdevPointer<udev_queue> queue(udev_queue_new(&context));
    return queue && udev_queue_get_udev_is_active(queue.get()) == 1;
}

bool comesOrGoes(udev_device& device) {
    const char* action = udev_device_get_action(&device);
    return action && (std::strcmp(action, "add") == 0 || std::strcmp(action, "remove") == 0);
}

class UdevPortWatch : public PortWatch {
public:
    UdevPortWatch(UdevPointer<udev> context, UdevPointer<udev_monitor> monitor, std::function<void()> changed)
        : context_(std::move(context)), monitor_(std::move(monitor)), changed_(std::move(changed)),
          readable_(udev_monitor_get_fd(monitor_.get()), QSocketNotifier::Read) {
        QObject::connect(&readable_, &QSocketNotifier::activated, [this] { readAnnouncements(); });
    }

private:
    // Every announcement waiting is read, so one call stands for a burst, such as a hub with several ports.
    void readAnnouncements() {
        bool changed = false;
        while (const UdevPointer<udev_device> device{udev_monitor_receive_device(monitor_.get())})
            changed = comesOrGoes(*device) || changed;
        if (changed)
            changed_();
    }

    UdevPointer<udev> context_;
    UdevPointer<udev_monitor> monitor_;
    std::function<void()> changed_;
    QSocketNotifier readable_;
};
} // namespace

std::unique_ptr<PortWatch> watchSystemPorts(std::function<void()> changed) {
    UdevPointer<udev> context(udev_new());
    if (!context || !udevDaemonRuns(*context))
        return nullptr;
    UdevPointer<udev_monitor> monitor(udev_monitor_new_from_netlink(context.get(), "udev"));
    if (!monitor || udev_monitor_filter_add_match_subsystem_devtype(monitor.get(), "tty", nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor.get()) < 0)
        return nullptr;
    return std::make_unique<UdevPortWatch>(std::move(context), std::move(monitor), std::move(changed));
}

bool portsListedWithoutNotification() {
    return portFolder().has_value();
}
