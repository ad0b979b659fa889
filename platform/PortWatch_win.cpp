#include "platform/PortWatch.h"

#include <windows.h>

#include <dbt.h>

namespace {
constexpr const wchar_t* kWindowClass = L"FlashdockPortWatch";

bool devicesCameOrWent(WPARAM event) {
    return event == DBT_DEVICEARRIVAL || event == DBT_DEVICEREMOVECOMPLETE;
}

// A message-only window that the system tells of every device interface coming and going: a serial port's
// driver announces at least one, whichever it is (serial ports, USB devices), and a re-read after an unrelated
// device finds the list unchanged. Its messages come through the thread's message loop, which the toolkit's
// event loop runs.
class DeviceChangeWindow : public PortWatch {
public:
    explicit DeviceChangeWindow(std::function<void()> changed) : changed_(std::move(changed)) {}

    ~DeviceChangeWindow() override {
        if (notification_ != nullptr)
            ::UnregisterDeviceNotification(notification_);
        if (window_ != nullptr)
            ::DestroyWindow(window_);
    }
    DeviceChangeWindow(const DeviceChangeWindow&) = delete;
    DeviceChangeWindow& operator=(const DeviceChangeWindow&) = delete;

    bool open() {
        const HINSTANCE module = ::GetModuleHandleW(nullptr);
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = &DeviceChangeWindow::procedure;
        windowClass.hInstance = module;
        windowClass.lpszClassName = kWindowClass;
        // A second watch finds the class registered already.
        if (::RegisterClassExW(&windowClass) == 0 && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
            return false;
        window_ = ::CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, module, nullptr);
        if (window_ == nullptr)
            return false;
        ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        DEV_BROADCAST_DEVICEINTERFACE_W filter{};
        filter.dbcc_size = sizeof filter;
        filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
        notification_ = ::RegisterDeviceNotificationW(
            window_, &filter, DEVICE_NOTIFY_WINDOW_HANDLE | DEVICE_NOTIFY_ALL_INTERFACE_CLASSES);
        return notification_ != nullptr;
    }

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_DEVICECHANGE && devicesCameOrWent(wParam)) {
            if (auto* watch = reinterpret_cast<DeviceChangeWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA)))
                watch->changed_();
            return TRUE;
        }
        return ::DefWindowProcW(window, message, wParam, lParam);
    }

    std::function<void()> changed_;
    HWND window_ = nullptr;
    HDEVNOTIFY notification_ = nullptr;
};
} // namespace

std::unique_ptr<PortWatch> watchSystemPorts(std::function<void()> changed) {
    auto window = std::make_unique<DeviceChangeWindow>(std::move(changed));
    if (!window->open())
        return nullptr;
    return window;
}

// Windows lists the ports of its serial-device map only, which changes with the devices it announces.
bool portsListedWithoutNotification() {
    return false;
}
