/*
 * Checks the text that describes a serial port by the USB device behind it. Facts about the device
 * (its two ids, maker and product) come either from Linux's sysfs or from Windows's device
 * registry, and describeUsbDevice turns them into one line. A recorded folder and a registry in
 * memory replace the real sources, so both lookups run without a device plugged in. A lookup that
 * finds no USB device returns nothing, which the tests compare as an empty text.
 */
#include "platform/PortDescription.h"
#include "tests/support/Files.h"
#include "tests/support/MemoryRegistry.h"
#include "tests/support/NamedCase.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace {

struct DescriptionCase : NamedCase<DescriptionCase> {
    // Filled in the order vendor id, product id, maker, product.
    UsbDeviceFacts device;
    std::string expected;
};

class UsbDescriptionTest : public testing::TestWithParam<DescriptionCase> {};

TEST_P(UsbDescriptionTest, NamesMakerProductChipAndIds) {
    EXPECT_EQ(describeUsbDevice(GetParam().device), GetParam().expected);
}

// The parts are maker, product and chip, then the ids in brackets; empty or repeated parts are
// left out. "USB Serial" names no chip, so CH340 is added from 1a86:7523, while "USB-SERIAL ch340"
// names it already, whatever the case. A CP2104 keeps its own name although 10c4:ea60 is also the
// CP2102's. A product that contains the maker's name stands without the maker, and "USB" fills in
// when neither a text nor a known chip is there.
INSTANTIATE_TEST_SUITE_P(
    Devices, UsbDescriptionTest,
    testing::Values(
        DescriptionCase{"ChipNamedByItsIds", {"1a86", "7523", "", "USB Serial"}, "USB Serial, CH340 (1a86:7523)"},
        DescriptionCase{"ProductNamesTheChip",
                        {"10c4", "ea60", "Silicon Labs", "CP2102 USB to UART Bridge Controller"},
                        "Silicon Labs, CP2102 USB to UART Bridge Controller (10c4:ea60)"},
        DescriptionCase{"ProductNamesAnotherChipOfTheSameIds",
                        {"10c4", "ea60", "Silicon Labs", "CP2104 USB to UART Bridge Controller"},
                        "Silicon Labs, CP2104 USB to UART Bridge Controller (10c4:ea60)"},
        DescriptionCase{"ProductNamesTheMaker",
                        {"10c4", "ea60", "Silicon Labs", "Silicon Labs CP210x USB to UART Bridge"},
                        "Silicon Labs CP210x USB to UART Bridge (10c4:ea60)"},
        DescriptionCase{"ChipNamedInOtherCase",
                        {"1a86", "7523", "wch.cn", "USB-SERIAL ch340"},
                        "wch.cn, USB-SERIAL ch340 (1a86:7523)"},
        DescriptionCase{
            "MakerAlone", {"2341", "0043", "Arduino (www.arduino.cc)", ""}, "Arduino (www.arduino.cc) (2341:0043)"},
        DescriptionCase{"NoTextsUnknownIds", {"1234", "5678", "", ""}, "USB (1234:5678)"},
        DescriptionCase{"NoTextsKnownIds", {"0403", "6001", "", ""}, "FT232R (0403:6001)"}),
    testing::PrintToStringParamName());

// A recorded sysfs: USB serial adapters below a host controller that has USB ids of its own, a CDC ACM port
// below its interface, a platform UART and a PCI UART, a virtual console.
const std::string kRecordedSysfs = FLASHDOCK_TEST_DATA_DIR "/sysfs";

struct SysfsCase : NamedCase<SysfsCase> {
    std::string device;
    std::string expected; // empty: nothing known
};

class SysfsDescriptionTest : public testing::TestWithParam<SysfsCase> {};

TEST_P(SysfsDescriptionTest, ReadsTheUsbDeviceAboveTheTty) {
    const std::optional<UsbDeviceFacts> device = usbFactsFromSysfs(GetParam().device, kRecordedSysfs);

    // An empty text cannot be mistaken for a device without texts, which still gives "USB
    // (1234:5678)".
    EXPECT_EQ(device ? describeUsbDevice(*device) : "", GetParam().expected);
}

// The adapters must show their own ids, not those of the host controller further up, so the search
// has to stop at the nearest USB device. The UARTs and the console have no such device above them,
// and ttyUSB9 is not in the recording.
INSTANTIATE_TEST_SUITE_P(Ttys, SysfsDescriptionTest,
                         testing::Values(SysfsCase{"Ch340", "/dev/ttyUSB0", "USB Serial, CH340 (1a86:7523)"},
                                         SysfsCase{"Cp2102", "/dev/ttyUSB1",
                                                   "Silicon Labs, CP2102 USB to UART Bridge Controller (10c4:ea60)"},
                                         SysfsCase{"Ft232r", "/dev/ttyUSB2", "FTDI, FT232R USB UART (0403:6001)"},
                                         SysfsCase{"WithoutTexts", "/dev/ttyUSB3", "USB (1234:5678)"},
                                         SysfsCase{"CdcAcm", "/dev/ttyACM0", "Arduino (www.arduino.cc) (2341:0043)"},
                                         SysfsCase{"PlatformUart", "/dev/ttyS0", ""},
                                         SysfsCase{"PciUart", "/dev/ttyS4", ""},
                                         SysfsCase{"VirtualConsole", "/dev/tty0", ""},
                                         SysfsCase{"Unplugged", "/dev/ttyUSB9", ""}),
                         testing::PrintToStringParamName());

TEST(SysfsDescriptionTest, LinkToTheDeviceFileNamesTheTtyBehindIt) {
    TemporaryFolder dev;
    writeFileContents(dev.path() / "ttyUSB1", "");
    // The link's own name is no tty that sysfs knows; the lookup has to follow it to ttyUSB1,
    // which the recording holds as a CP2102.
    const std::filesystem::path byId = dev.path() / "usb-Silicon_Labs_CP2102_USB_to_UART_Bridge_Controller_0001-if00";
    std::filesystem::create_symlink(dev.path() / "ttyUSB1", byId);

    const std::optional<UsbDeviceFacts> device = usbFactsFromSysfs(byId.string(), kRecordedSysfs);

    ASSERT_TRUE(device);
    EXPECT_EQ(device->product, "CP2102 USB to UART Bridge Controller");
}

TEST(SysfsDescriptionTest, MissingSysfsKnowsNothing) {
    EXPECT_FALSE(usbFactsFromSysfs("/dev/ttyUSB0", kRecordedSysfs + "/missing"));
}

TEST(SerialPortDescriptionTest, PortsThatAreNoDeviceFilesHaveNone) {
    for (const char* port : {"SIM0", "socket://127.0.0.1:5555", "rfc2217://host:4000", ""})
        EXPECT_EQ(serialPortDescription(port), "") << port;
}

// Windows's device registry as it holds USB serial adapters: the instance of each device, its texts (some
// pointing into the driver's setup file), its port name under "Device Parameters"; FTDI's driver keeps its ports
// under FTDIBUS, below a USB device of its own without a port.
class DeviceRegistryDescriptionTest : public testing::Test {
protected:
    MemoryRegistry registry;
    // Declared after `registry`, which it refers to, so it is destroyed first.
    RegistryBackendOverride useRegistry{registry};

    void SetUp() override {
        const std::string usb = "SYSTEM\\CurrentControlSet\\Enum\\USB\\";
        // An instance with neither ids in its name nor a port, which the search must pass over.
        setDevice(usb + "ROOT_HUB30\\4&1b2c3d4e&0&0", {{"DeviceDesc", "USB Root Hub (USB 3.0)"}}, std::nullopt);
        // The readable text follows the semicolon: "@oem23.inf,%wch%;wch.cn" gives "wch.cn". The
        // product is taken from DeviceDesc, as FriendlyName would bring "(COM3)" into the
        // description.
        setDevice(usb + "VID_1A86&PID_7523\\5&2d2e0a2b&0&2",
                  {{"DeviceDesc", "@oem23.inf,%ch340.devicedesc%;USB-SERIAL CH340"},
                   {"Mfg", "@oem23.inf,%wch%;wch.cn"},
                   {"FriendlyName", "USB-SERIAL CH340 (COM3)"}},
                  "COM3");
        setDevice(usb + "VID_046D&PID_C52B\\6&3a4b5c6d&0&1", {{"DeviceDesc", "USB Composite Device"}}, std::nullopt);
        setDevice(usb + "VID_10C4&PID_EA60\\0001",
                  {{"DeviceDesc", "Silicon Labs CP210x USB to UART Bridge"}, {"Mfg", "Silicon Labs"}}, "COM4");
        setDevice(usb + "VID_0403&PID_6001\\A50285BI", {{"DeviceDesc", "USB Serial Converter"}, {"Mfg", "FTDI"}},
                  std::nullopt);
        // Here the ids are joined by '+' instead of '&' and the serial number follows them, so the
        // name has to be read differently from those under USB.
        setDevice("SYSTEM\\CurrentControlSet\\Enum\\FTDIBUS\\VID_0403+PID_6001+A50285BIA\\0000",
                  {{"DeviceDesc", "USB Serial Port"}, {"Mfg", "FTDI"}}, "COM5");
        // A value without a string stands for one of another type; the search must get past it
        // without taking it for a text.
        setDevice(usb + "VID_2341&PID_0043\\75735353038351F0A1C1", {{"Mfg", std::nullopt}}, std::nullopt);
        registry.setKey(RegistryRoot::LocalMachine, usb + "VID_2341&PID_0043\\75735353038351F0A1C1\\Device Parameters",
                        {{"PortName", std::nullopt}}); // not a string: no port name
    }

    // Without a port the "Device Parameters" key still exists but holds no PortName, which is a
    // different case from a missing key.
    void setDevice(const std::string& instance, std::vector<RegistryValue> values,
                   const std::optional<std::string>& port) {
        registry.setKey(RegistryRoot::LocalMachine, instance, std::move(values));
        registry.setKey(RegistryRoot::LocalMachine, instance + "\\Device Parameters",
                        port ? std::vector<RegistryValue>{{"PortName", *port}} : std::vector<RegistryValue>{});
    }

    std::string described(const std::string& port) {
        const std::optional<UsbDeviceFacts> device = usbFactsFromDeviceRegistry(port);
        return device ? describeUsbDevice(*device) : "";
    }
};

TEST_F(DeviceRegistryDescriptionTest, FindsTheInstanceWithThePortsName) {
    EXPECT_EQ(described("COM3"), "wch.cn, USB-SERIAL CH340 (1a86:7523)");
    // Port names match whatever their case: "com4" finds the instance that holds "COM4".
    EXPECT_EQ(described("com4"), "Silicon Labs CP210x USB to UART Bridge (10c4:ea60)");
    EXPECT_EQ(described("COM5"), "FTDI, USB Serial Port, FT232R (0403:6001)");
    EXPECT_EQ(described("COM1"), "");
    // Checked after lookups that found their port and one that did not, so keys must be closed on
    // both ways out.
    EXPECT_EQ(registry.openKeys(), 0);
}

TEST(DeviceRegistryDescriptionEmptyTest, RegistryWithoutDevicesKnowsNothing) {
    MemoryRegistry registry;
    const RegistryBackendOverride useRegistry(registry);

    EXPECT_FALSE(usbFactsFromDeviceRegistry("COM3"));
}

} // namespace
