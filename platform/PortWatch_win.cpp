#include "platform/PortWatch.h"

#include <windows.h>

#include <dbt.h>

namespace {
// The device interface of serial ports, GUID_DEVINTERFACE_COMPORT.
constexpr GUID kSerialPortInterface = {0x86E0D1E0, 0x8089, 0x11D0, {0x9C, 0xE4, 0x08, 0x00, 0x3E, 0x30, 0x1F, 0x73}};
constexpr const wchar_t* kWindowClass = L"FlashdockPortWatch";

bool devicesCameOrWent(WPARAM event) {
    return event == DBT_DEVICEARRIVAL || event == DBT_DEVICEREMOVECOMPLETE;
}

// A hidden top-level window, never shown: drivers that announce their ports by the DBT_DEVTYP_PORT broadcast
// reach top-level windows only, and the serial-port interface's registered notifications reach it too. Its
// messages come through the thread's message loop, which the toolkit's event loop runs.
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
        window_ = ::CreateWindowExW(0, kWindowClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, module, nullptr);
        if (window_ == nullptr)
            return false;
        ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        DEV_BROADCAST_DEVICEINTERFACE_W filter{};
        filter.dbcc_size = sizeof filter;
        filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
        filter.dbcc_classguid = kSerialPortInterface;
        // Without the registration the broadcasts still come; the window serves either way.
        notification_ = ::RegisterDeviceNotificationW(window_, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
        return true;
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
