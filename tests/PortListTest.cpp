/*
 * Checks which serial ports the user is offered and how the setting for extra ports is split. The
 * first suite scripts what the port source finds and tests what listSerialPorts keeps of it. The
 * next two put a registry held in memory behind the same call, so that serialDeviceMapPorts reads
 * keys the test has set. The last calls parseExtraPorts on plain text and needs no source.
 */
#include "console/PortList.h"
#include "platform/NamedPorts.h"
#include "platform/PortSource.h"
#include "platform/SerialDeviceMap.h"
#include "tests/support/MemoryRegistry.h"
#include "tests/support/NamedCase.h"
#include "tests/support/PortListCases.h"
#include "tests/support/ScriptedPorts.h"

#include <gtest/gtest.h>

namespace {

using Ports = std::vector<std::string>;

// What a source finds, and the list the port box gets from it.
struct SourceCase : NamedCase<SourceCase> {
    Ports found;
    Ports expected;
};

class PortListTest : public ScriptedPorts, public testing::TestWithParam<SourceCase> {};

TEST_P(PortListTest, ListsWhatTheSourceFindsButNamesTheToolWouldTakeForOptions) {
    presentPorts(GetParam().found);

    EXPECT_EQ(listSerialPorts(), GetParam().expected);
}

// Gives ttyUSB0 to ttyUSB23 and then a socket address, 25 names. They stand in numeric order, so a
// list sorted as text would put ttyUSB10 before ttyUSB2 and fail the comparison.
Ports manyPorts() {
    Ports ports;
    for (int number = 0; number < 24; ++number) // beyond the numbers a serial-device map is probed for
        ports.push_back("/dev/ttyUSB" + std::to_string(number));
    ports.push_back("socket://127.0.0.1:5555");
    return ports;
}

// Only the first character decides: "my-port" stays, while "-" alone goes. COM3, COM1, COM3 must
// come back neither sorted nor thinned out.
INSTANTIATE_TEST_SUITE_P(
    Sources, PortListTest,
    testing::Values(SourceCase{"None", {}, {}}, SourceCase{"ManyInTheSourcesOrder", manyPorts(), manyPorts()},
                    SourceCase{"DuplicatesKept", {"COM3", "COM1", "COM3"}, {"COM3", "COM1", "COM3"}},
                    SourceCase{"NamesBeginningWithADashLeftOut",
                               {"-h", "COM3", "--port=COM4", "-", "my-port", "/dev/ttyUSB0"},
                               {"COM3", "my-port", "/dev/ttyUSB0"}},
                    SourceCase{"OnlyADashName", {"--help"}, {}}),
    testing::PrintToStringParamName());

// The serial-device map of Windows, as the port source there reads it, held in memory.
class SerialDeviceMapInMemory {
public:
    MemoryRegistry registry;

private:
    // Declared after the registry it refers to: members are destroyed in reverse order, so the
    // override goes first and never outlives its registry.
    RegistryBackendOverride useRegistry_{registry};
    PortSourceOverride useMap_{serialDeviceMapPorts};
};

class SerialDeviceMapPortsTest : public SerialDeviceMapInMemory, public testing::TestWithParam<PortListCase> {};

TEST_P(SerialDeviceMapPortsTest, ListsEveryStringValueOnceAProbedNameExists) {
    registry.setKey(RegistryRoot::LocalMachine, kSerialCommKey, GetParam().values);

    EXPECT_EQ(listSerialPorts(), GetParam().expected);
    // The source must have closed what it opened by the time the list is returned.
    EXPECT_EQ(registry.openKeys(), 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, SerialDeviceMapPortsTest, testing::ValuesIn(kPortListCases),
                         testing::PrintToStringParamName());

class SerialDeviceMapKeyTest : public SerialDeviceMapInMemory, public testing::Test {};

TEST_F(SerialDeviceMapKeyTest, MissingKeyGivesEmptyList) {
    // A port under a neighbouring key shows that the list is empty because the source's own key is
    // missing, not because the registry is.
    registry.setKey(RegistryRoot::LocalMachine, "HARDWARE\\DEVICEMAP\\OTHER", {{"\\Device\\Serial0", "COM1"}});

    EXPECT_EQ(listSerialPorts(), Ports{});
}

struct ExtraPortsCase : NamedCase<ExtraPortsCase> {
    std::string setting;
    Ports expected;
};

class ExtraPortsTest : public testing::TestWithParam<ExtraPortsCase> {};

TEST_P(ExtraPortsTest, SplitsAtSemicolonsTrimsAndSkipsEmptyEntries) {
    EXPECT_EQ(parseExtraPorts(GetParam().setting), GetParam().expected);
}

// Trimming comes before the test for emptiness, so " ; ;\t;" gives nothing. ";a;;b;" splits into
// five parts, three of them empty, and leaves "a" and "b".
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
