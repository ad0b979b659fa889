#include "platform/SerialDevices.h"
#include "console/PortList.h"
#include "platform/PortSource.h"
#include "tests/support/ChildProcesses.h"
#include "tests/support/Files.h"
#include "tests/support/NamedCase.h"
#include "tests/support/TemporaryFolder.h"

#include <QFile>
#include <QProcess>
#include <QSerialPortInfo>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Ports = std::vector<std::string>;

struct TtyEntryCase : NamedCase<TtyEntryCase> {
    std::string entry;
    std::string linkTarget;
    bool mayBePort;
};

class TtyEntryTest : public testing::TestWithParam<TtyEntryCase> {};

TEST_P(TtyEntryTest, OnlyVirtualConsolesAreRuledOutBeforeUdevIsAsked) {
    EXPECT_EQ(ttyMayBeSerialPort(GetParam().entry, GetParam().linkTarget), GetParam().mayBePort);
}

const std::string kVirtualTty = "../../devices/virtual/tty/";

INSTANTIATE_TEST_SUITE_P(
    Entries, TtyEntryTest,
    testing::Values(
        TtyEntryCase{"VirtualConsole", "tty5", kVirtualTty + "tty5", false},
        TtyEntryCase{"Console", "console", kVirtualTty + "console", false},
        TtyEntryCase{"UartOnAPnpDevice", "ttyS0", "../../devices/pnp0/00:04/00:04:0/00:04:0.0/tty/ttyS0", true},
        TtyEntryCase{"PlatformUart", "ttyS1", "../../devices/platform/serial8250/tty/ttyS1", true},
        TtyEntryCase{"UsbAdapter", "ttyUSB0",
                     "../../devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/ttyUSB0/tty/ttyUSB0", true},
        // Under the virtual devices, but held by a parent device of its own.
        TtyEntryCase{"VirtualDeviceWithParent", "ttyV0", "../../devices/virtual/misc/bridge/tty/ttyV0", true},
        TtyEntryCase{"LinkUnreadable", "ttyX", "", true},
        TtyEntryCase{"FirstBluetoothPort", "rfcomm0", kVirtualTty + "rfcomm0", true},
        TtyEntryCase{"LastBluetoothPort", "rfcomm255", kVirtualTty + "rfcomm255", true},
        TtyEntryCase{"BluetoothNumberWithZeros", "rfcomm007", kVirtualTty + "rfcomm007", true},
        TtyEntryCase{"BluetoothNumberTooHigh", "rfcomm256", kVirtualTty + "rfcomm256", false},
        TtyEntryCase{"BluetoothWithoutNumber", "rfcomm", kVirtualTty + "rfcomm", false},
        TtyEntryCase{"BluetoothWithLetters", "rfcomm1a", kVirtualTty + "rfcomm1a", false},
        TtyEntryCase{"NullModem", "tnt0", kVirtualTty + "tnt0", true},
        TtyEntryCase{"UsbGadget", "ttyGS0", kVirtualTty + "ttyGS0", true}),
    testing::PrintToStringParamName());

std::vector<std::string> qtSerialDevices() {
    std::vector<std::string> devices;
    for (const QSerialPortInfo& port : QSerialPortInfo::availablePorts())
        devices.push_back(QFile::encodeName(port.systemLocation()).toStdString());
    return devices;
}

// This machine's own devices: the list that udev gives for the few entries asked about is Qt's, which asks
// about them all.
TEST(UdevSerialDevicesTest, ListsWhatQtsEnumerationLists) {
    const std::optional<std::vector<std::string>> devices = udevSerialDevices();
    if (!devices)
        GTEST_SKIP() << "no tty devices in sysfs here: the program asks Qt";

    EXPECT_EQ(*devices, qtSerialDevices());
}

// The machine's own devices come first and vary; only their form and the extra ports after them are fixed. A
// name the tool would take for an option is not listed.
TEST(SystemPortSourceTest, ListsDevicesThenExtraPorts) {
    const ScopedEnvironmentVariable extraPorts("FLASHDOCK_EXTRA_PORTS", " socket://127.0.0.1:5555 ;; -h; SIM1");
    const PortSourceOverride useSystem(systemSerialPorts);

    const Ports ports = listSerialPorts();

    ASSERT_GE(ports.size(), 2u);
    EXPECT_EQ(Ports(ports.end() - 2, ports.end()), (Ports{"socket://127.0.0.1:5555", "SIM1"}));
    for (auto device = ports.begin(); device != ports.end() - 2; ++device)
        EXPECT_EQ(device->rfind("/dev/", 0), 0u) << *device;
}

// The simulated tool plugs a port in by a file in its state folder, which Flashdock lists when
// FLASHDOCK_PORT_FOLDER names that folder: after the machine's devices, before the extra ports.
class PortFolderTest : public testing::Test {
protected:
    TemporaryFolder chips;
    const std::string plugged = (chips.path() / "ports").string();

    void simulator(const QString& command, const QString& port) {
        QProcess tool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("ESPTOOL_SIM_DIR", QString::fromStdString(chips.path().string()));
        tool.setProcessEnvironment(environment);
        tool.start(ESPTOOL_SIM_PATH, {command, port});
        ASSERT_TRUE(tool.waitForFinished(30000));
        ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    }

    static Ports systemPorts() {
        const PortSourceOverride useSystem(systemSerialPorts);
        return listSerialPorts();
    }
};

TEST_F(PortFolderTest, PluggedSimulatedPortsComeAndGoInNameOrder) {
    const ScopedEnvironmentVariable portFolder("FLASHDOCK_PORT_FOLDER", plugged);
    const ScopedEnvironmentVariable extraPorts("FLASHDOCK_EXTRA_PORTS", "socket://127.0.0.1:5555");
    // The machine's devices, and the extra port after them: no folder yet, nothing plugged.
    Ports devices = systemPorts();
    ASSERT_FALSE(devices.empty());
    ASSERT_EQ(devices.back(), "socket://127.0.0.1:5555");
    devices.pop_back();
    const auto withDevices = [&devices](const Ports& more) {
        Ports ports = devices;
        ports.insert(ports.end(), more.begin(), more.end());
        return ports;
    };

    simulator("plug", "SIM2");
    simulator("plug", "SIM1");
    writeFileContents(chips.path() / "ports" / ".SIM3", ""); // a hidden file is no port
    writeFileContents(chips.path() / "ports" / "-SIM4", ""); // nor one the tool would take for an option

    EXPECT_EQ(systemPorts(), withDevices({"SIM1", "SIM2", "socket://127.0.0.1:5555"}));

    simulator("unplug", "SIM1");

    EXPECT_EQ(systemPorts(), withDevices({"SIM2", "socket://127.0.0.1:5555"}));
}

TEST_F(PortFolderTest, UnsetVariableListsNoFolder) {
    const ScopedEnvironmentVariable portFolder("FLASHDOCK_PORT_FOLDER", std::nullopt);
    const ScopedEnvironmentVariable extraPorts("FLASHDOCK_EXTRA_PORTS", std::nullopt);
    const Ports before = systemPorts();

    simulator("plug", "SIM1");

    EXPECT_EQ(systemPorts(), before);
}

} // namespace
