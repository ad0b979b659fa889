/*
 * Checks how a list of ports and the choice in it follow a newly read list. followPorts gets the
 * old names, the chosen name and the fresh names, and works out the new list, whether it differs,
 * where the choice now stands and whether it has gone. The choice is followed by name, not by
 * position.
 */
#include "console/PortFollow.h"
#include "tests/support/NamedCase.h"

#include <gtest/gtest.h>

namespace {

using Ports = std::vector<std::string>;

struct FollowCase : NamedCase<FollowCase> {
    Ports current;
    std::string chosen;
    Ports fresh;
    // Order counts: {"A", "B"} against {"B", "A"} is a change.
    bool listChanged;
    // Position in `fresh`, the first one if the name is there twice, or -1 without a match.
    int chosenIndex;
    // True needs a choice that was in `current` and is missing from `fresh`; "SIM9", in neither
    // list, gives -1 but is not reported as gone.
    bool chosenVanished;
};

class PortFollowTest : public testing::TestWithParam<FollowCase> {};

TEST_P(PortFollowTest, KeepsTheChoiceWhileItsPortIsListed) {
    const FollowCase& c = GetParam();

    const FollowedPorts followed = followPorts(c.current, c.chosen, c.fresh);

    EXPECT_EQ(followed.ports, c.fresh);
    EXPECT_EQ(followed.listChanged, c.listChanged);
    EXPECT_EQ(followed.chosenIndex, c.chosenIndex);
    EXPECT_EQ(followed.chosenVanished, c.chosenVanished);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, PortFollowTest,
    testing::Values(
        FollowCase{"NothingChanged", {"/dev/ttyS0", "SIM0"}, "SIM0", {"/dev/ttyS0", "SIM0"}, false, 1, false},
        FollowCase{"NothingChangedNothingChosen", {"SIM0"}, "", {"SIM0"}, false, -1, false},
        FollowCase{"PortAppearsBeforeTheChoice", {"SIM0"}, "SIM0", {"/dev/ttyUSB0", "SIM0"}, true, 1, false},
        FollowCase{"PortAppearsNothingChosen", {}, "", {"/dev/ttyUSB0"}, true, -1, false},
        FollowCase{"OtherPortVanishes", {"/dev/ttyUSB0", "SIM0", "SIM1"}, "SIM1", {"SIM0", "SIM1"}, true, 1, false},
        FollowCase{"ChosenPortVanishes", {"/dev/ttyUSB0", "SIM0"}, "/dev/ttyUSB0", {"SIM0"}, true, -1, true},
        FollowCase{"LastPortVanishes", {"SIM1"}, "SIM1", {}, true, -1, true},
        FollowCase{
            "ChosenPortReplugsUnderAnotherName", {"/dev/ttyUSB0"}, "/dev/ttyUSB0", {"/dev/ttyUSB1"}, true, -1, true},
        FollowCase{"OrderChangesChoiceFollowsItsName", {"A", "B"}, "B", {"B", "A"}, true, 0, false},
        FollowCase{"DuplicateKeepsTheFirstEntry", {"COM3"}, "COM3", {"COM1", "COM3", "COM3"}, true, 1, false},
        FollowCase{"ChoiceNotInTheBoxIsNotReportedGone", {"SIM0"}, "SIM9", {"SIM0"}, false, -1, false}),
    testing::PrintToStringParamName());

} // namespace
