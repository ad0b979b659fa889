#include "platform/PortWatch.h"

#include <windows.h>

#include <dbt.h>

#include <gtest/gtest.h>

namespace {

// The watch's window as the system reaches it: by the device-change messages that a driver's announcement
// brings, sent here as the system sends them.
HWND watchWindow() {
    return ::FindWindowExW(HWND_MESSAGE, nullptr, L"FlashdockPortWatch", nullptr);
}

TEST(PortWatchWindowsTest, DevicesComingAndGoingAreTold) {
    int changes = 0;
    {
        const std::unique_ptr<PortWatch> watch = watchSystemPorts([&changes] { ++changes; });
        ASSERT_NE(watch, nullptr);
        const HWND window = watchWindow();
        ASSERT_NE(window, nullptr);

        ::SendMessageW(window, WM_DEVICECHANGE, DBT_DEVICEARRIVAL, 0);
        ::SendMessageW(window, WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0); // no device came or went yet
        ::SendMessageW(window, WM_DEVICECHANGE, DBT_DEVICEQUERYREMOVE, 0);
        EXPECT_EQ(changes, 1);
        ::SendMessageW(window, WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, 0);
        EXPECT_EQ(changes, 2);
    }
    EXPECT_EQ(watchWindow(), nullptr) << "the watch's window outlives it";
}

TEST(PortWatchWindowsTest, EveryListedPortIsCoveredByTheNotifications) {
    EXPECT_FALSE(portsListedWithoutNotification());
}

} // namespace
