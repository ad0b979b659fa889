#include "console/PortList.h"
#include "platform/SerialDeviceMap.h"
#include "tests/support/MemoryRegistry.h"
#include "tests/support/NamedCase.h"
#include "tests/support/PortListCases.h"
#include "tests/support/SerialCommRegistry.h"

#include <QByteArray>
#include <QtGlobal>

#include <gtest/gtest.h>

namespace {

using Ports = std::vector<std::string>;

class PortListTest : public SerialCommRegistry, public testing::TestWithParam<PortListCase> {};

TEST_P(PortListTest, ListsEveryStringValueOnceAProbedNameExists) {
    setSerialComm(GetParam().values);

    EXPECT_EQ(listSerialPorts(), GetParam().expected);
    EXPECT_EQ(registry.openKeys(), 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, PortListTest, testing::ValuesIn(kPortListCases), testing::PrintToStringParamName());

class PortListSourceTest : public SerialCommRegistry, public testing::Test {};

TEST_F(PortListSourceTest, MissingKeyGivesEmptyList) {
    registry.setKey(RegistryRoot::LocalMachine, "HARDWARE\\DEVICEMAP\\OTHER", {{"\\Device\\Serial0", "COM1"}});

    EXPECT_EQ(listSerialPorts(), Ports{});
}

TEST_F(PortListSourceTest, DeviceMapOfASystemWithoutRegistryListsEveryPortInOrder) {
    Ports ports;
    for (int number = 0; number < 24; ++number) // beyond the probed numbers
        ports.push_back("/dev/ttyUSB" + std::to_string(number));
    ports.push_back("socket://127.0.0.1:5555");
    setSerialComm(serialCommValues(ports));

    EXPECT_EQ(listSerialPorts(), ports);
}

struct ExtraPortsCase : NamedCase<ExtraPortsCase> {
    std::string setting;
    Ports expected;
};

class ExtraPortsTest : public testing::TestWithParam<ExtraPortsCase> {};

TEST_P(ExtraPortsTest, SplitsAtSemicolonsTrimsAndSkipsEmptyEntries) {
    EXPECT_EQ(parseExtraPorts(GetParam().setting), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, ExtraPortsTest,
    testing::Values(ExtraPortsCase{"Unset", "", {}}, ExtraPortsCase{"OnlySeparatorsAndBlanks", " ; ;\t;", {}},
                    ExtraPortsCase{"KeepsOrder", "socket://127.0.0.1:5555;SIM1", {"socket://127.0.0.1:5555", "SIM1"}},
                    ExtraPortsCase{"TrimsBlanksAroundEntries",
                                   "  rfc2217://host:4000 \t;\tSIM1  ",
                                   {"rfc2217://host:4000", "SIM1"}},
                    ExtraPortsCase{"SkipsEmptyEntries", ";a;;b;", {"a", "b"}},
                    ExtraPortsCase{"KeepsBlanksInsideAnEntry", "my port", {"my port"}}),
    testing::PrintToStringParamName());

} // namespace
