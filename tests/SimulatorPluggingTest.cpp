// Simulated ports plugged in and unplugged, as a user does it from a terminal beside a running Flashdock.

#include "tests/support/NamedCase.h"
#include "tests/support/SimulatorRun.h"

#include <gmock/gmock.h>

namespace fs = std::filesystem;

namespace {

using testing::HasSubstr;

class SimulatorPluggingTest : public SimulatorFixture {
protected:
    fs::path plugged(const std::string& port) const { return chips_ / "ports" / port; }
};

TEST_F(SimulatorPluggingTest, PlugAddsThePortsFileAndUnplugRemovesIt) {
    EXPECT_EQ(runExpectingSuccess({"plug", "SIM1"}).output, "SIM1 plugged in\n");
    EXPECT_TRUE(fs::is_regular_file(plugged("SIM1")));
    // A second plug or unplug changes nothing and is no error, as a cable already in or out.
    runExpectingSuccess({"plug", "SIM1"});
    runExpectingSuccess({"plug", "ttySIM-2_b"});
    EXPECT_EQ(everythingUnder(chips_ / "ports"), (std::set<fs::path>{plugged("SIM1"), plugged("ttySIM-2_b")}));

    EXPECT_EQ(runExpectingSuccess({"unplug", "SIM1"}).output, "SIM1 unplugged\n");
    runExpectingSuccess({"unplug", "SIM1"});
    EXPECT_EQ(everythingUnder(chips_ / "ports"), std::set<fs::path>{plugged("ttySIM-2_b")});
}

TEST_F(SimulatorPluggingTest, UnpluggedChipKeepsItsFlash) {
    writeImages({{"0x0", image("app.bin", "\xE9 plugged")}});
    runExpectingSuccess({"plug", "SIM0"});
    runExpectingSuccess({"unplug", "SIM0"});

    EXPECT_EQ(readBack(0, 9), "\xE9 plugged");
}

struct BadPlugging : NamedCase<BadPlugging> {
    std::vector<std::string> arguments;
    std::string error;
};

class BadPluggingTest : public SimulatorPluggingTest, public testing::WithParamInterface<BadPlugging> {};

TEST_P(BadPluggingTest, IsAUsageErrorThatPlugsNothing) {
    const ToolResult result = run(GetParam().arguments);

    EXPECT_EQ(result.exitCode, 2);
    EXPECT_THAT(result.errors, HasSubstr(kSimulatorName + ": error: " + GetParam().error));
    EXPECT_FALSE(fs::exists(chips_ / "ports"));
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, BadPluggingTest,
    testing::Values(
        BadPlugging{"NoName", {"plug"}, "plug: expected one port NAME"},
        BadPlugging{"TwoNames", {"unplug", "SIM1", "SIM2"}, "unplug: expected one port NAME"},
        BadPlugging{"EmptyName", {"plug", ""}, "plug: the port NAME may hold only letters"},
        BadPlugging{"FolderClimb", {"plug", ".."}, "plug: the port NAME may hold only letters"},
        BadPlugging{"Path", {"plug", "a/b"}, "plug: the port NAME may hold only letters"},
        BadPlugging{"NetworkPort", {"plug", "socket://h:1"}, "plug: the port NAME may hold only letters"},
        BadPlugging{"HiddenFile", {"unplug", ".SIM1"}, "unplug: the port NAME may hold only letters"},
        // Flashdock would pass it on, and the tool read it as an option.
        BadPlugging{"LooksLikeAnOption", {"plug", "-h"}, "plug: the port NAME may not begin with '-'"},
        BadPlugging{"LeadingDash", {"unplug", "-SIM1"}, "unplug: the port NAME may not begin with '-'"},
        BadPlugging{"LinkWithoutRate", {"plug", "SIM1", "--link"}, "plug: expected one port NAME"},
        BadPlugging{"LinkOfAnUnplug", {"unplug", "SIM1", "--link", "230400"}, "unplug: expected one port NAME"},
        BadPlugging{"AnotherOption", {"plug", "SIM1", "--top", "230400"}, "plug: expected one port NAME"},
        BadPlugging{"RateInWords",
                    {"plug", "SIM1", "--link", "fast"},
                    "plug: --link takes RATE or RATE,half-way, the rate 115200 or more, not 'fast'"},
        // No link carries less than the rate that every connection starts at.
        BadPlugging{
            "RateBelowTheConnections", {"plug", "SIM1", "--link", "9600"}, "plug: --link takes RATE or RATE,half-way"},
        BadPlugging{"UnknownManner",
                    {"plug", "SIM1", "--link", "230400,sometimes"},
                    "plug: --link takes RATE or RATE,half-way"}),
    testing::PrintToStringParamName());

} // namespace
