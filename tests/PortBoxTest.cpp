/*
 * Drives the form's port box against scripted port lists and looks at its entries and its choice.
 * Ports presented before the form is made are listed as soon as it exists; ports presented later
 * are picked up by a click on the refresh button. At start and after a refresh the box must have
 * no port chosen.
 */
#include "tests/support/ComboBoxes.h"
#include "tests/support/FormFixture.h"
#include "tests/support/NamedCase.h"
#include "tests/support/ScriptedPorts.h"

#include <QAbstractItemView>

namespace {

class PortBoxTest : public FormFixture, protected ScriptedPorts {};

// Index -1 is how QComboBox says that no entry is current.
void expectNoPortChosen(const QComboBox& box) {
    EXPECT_EQ(box.currentIndex(), -1);
    EXPECT_EQ(box.currentText(), "");
}

TEST_F(PortBoxTest, StartsWithThePortsListedAndNoneChosen) {
    presentPorts({"COM3", "COM4"});
    TForm1& form = createForm();

    EXPECT_EQ(itemsOf(*form.cbbPort), QStringList({"COM3", "COM4"}));
    expectNoPortChosen(*form.cbbPort);
    EXPECT_FALSE(form.cbbPort->isEditable());
}

TEST_F(PortBoxTest, ListShowsLongPortNamesWhole) {
    presentPorts({"/dev/ttyUSB0", "rfc2217://192.168.1.20:4000"});
    TForm1& form = createForm();
    form.cbbPort->showPopup();

    const QAbstractItemView& list = *form.cbbPort->view();
    // Measured in the list's own font, so the check holds whatever font the platform supplies.
    EXPECT_GE(list.minimumWidth(), list.fontMetrics().horizontalAdvance("rfc2217://192.168.1.20:4000"));
    form.cbbPort->hidePopup();
}

TEST_F(PortBoxTest, NoPortsLeaveTheBoxEmptyWithoutAMessage) {
    TForm1& form = createForm();

    EXPECT_EQ(form.cbbPort->count(), 0);
    EXPECT_EQ(form.cbbPort->currentText(), "");
    EXPECT_TRUE(scripted.errors.isEmpty());
    // The one message at start is the firmware catalogue's, for the empty working folder.
    EXPECT_EQ(scripted.informations.size(), 1);
}

TEST_F(PortBoxTest, AcceptsNoTypedText) {
    presentPorts({"COM3"});
    TForm1& form = createForm();

    // "X9" begins no listed name, so the key search of a box that is not editable finds nothing to
    // choose either.
    typeInto(*form.cbbPort, "X9");

    EXPECT_EQ(itemsOf(*form.cbbPort), QStringList({"COM3"}));
    expectNoPortChosen(*form.cbbPort);
}

struct RefreshCase : NamedCase<RefreshCase> {
    std::vector<std::string> before;
    std::vector<std::string> after;
    QStringList expected;
};

class PortRefreshTest : public PortBoxTest, public testing::WithParamInterface<RefreshCase> {};

TEST_P(PortRefreshTest, RefillsWithNoPortChosen) {
    presentPorts(GetParam().before);
    TForm1& form = createForm();
    // Gives the refresh a choice to drop; without it the check for no choice would pass on an
    // untouched box. `before` therefore needs at least one port.
    form.cbbPort->setCurrentIndex(0);
    presentPorts(GetParam().after);

    form.bntComRefresh->click();

    EXPECT_EQ(itemsOf(*form.cbbPort), GetParam().expected);
    expectNoPortChosen(*form.cbbPort);
}

// "SamePorts" shows that an unchanged list loses its choice too: COM3 is chosen, COM3 and COM4
// come back, and the index is still -1.
INSTANTIATE_TEST_SUITE_P(Changes, PortRefreshTest,
                         testing::Values(RefreshCase{"SamePorts", {"COM3", "COM4"}, {"COM3", "COM4"}, {"COM3", "COM4"}},
                                         RefreshCase{"PortAdded", {"COM3"}, {"COM3", "COM7"}, {"COM3", "COM7"}},
                                         RefreshCase{"ChosenPortGone", {"COM3", "COM4"}, {"COM4"}, {"COM4"}},
                                         RefreshCase{"NoneLeft", {"COM3"}, {}, {}}),
                         testing::PrintToStringParamName());

} // namespace
