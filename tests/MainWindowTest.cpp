/*
 * Checks the main window as its creation leaves it, and the small methods that switch its status
 * and its buttons; no tool is run here. Each test creates its form through FormFixture and reads
 * the widgets directly. What the system would answer comes from `scripted`, which has to be set
 * before the form is created, because creation already asks for the screen size and places the
 * window. Tests of visibility show the form first, since Qt counts the children of a hidden window
 * as not visible.
 */
#include "app/Centring.h"
#include "platform/qt/WindowSystem.h"
#include "tests/support/FormFixture.h"

#include <QAbstractItemView>
#include <QPalette>

#include <stdexcept>

namespace {

using MainWindowTest = FormFixture;

// Reads the palette's Window role, which a label fills its background with only while
// autoFillBackground is on; that is why the test of the starting state checks the flag beside the
// colour.
QColor statusColour(const TForm1& form) {
    return form.lblStatut->palette().color(QPalette::Window);
}

TEST_F(MainWindowTest, StartsIdleWithDefaultOptions) {
    TForm1& form = createForm();

    EXPECT_EQ(form.cbbFlashMode->currentText(), "dio");
    EXPECT_EQ(form.cbbFrequency->currentText(), "keep");
    EXPECT_EQ(form.cbbSpeed->currentText(), "115200");
    EXPECT_EQ(form.cbbFlashSize->count(), 4);
    // Four sizes are offered but none is chosen. A QComboBox without a placeholder text selects
    // its first item when it is filled, so the -1 has to be kept on purpose.
    EXPECT_EQ(form.cbbFlashSize->currentIndex(), -1);
    EXPECT_EQ(form.cbbFlashSize->currentText(), "");
    EXPECT_EQ(form.cbbPort->currentIndex(), -1);
    EXPECT_EQ(form.cbbPort->currentText(), "");
    EXPECT_EQ(form.lblStatut->text(), "STOPPED");
    EXPECT_EQ(statusColour(form), QColor(255, 0, 0));
    EXPECT_TRUE(form.lblStatut->autoFillBackground());
    EXPECT_EQ(form.prgAvance->minimum(), 0);
    EXPECT_EQ(form.prgAvance->maximum(), 100);
    EXPECT_EQ(form.prgAvance->value(), 0);
    EXPECT_FALSE(form.prgAvance->isTextVisible()) << "the layout gives the bar no caption, not even a percentage";
    EXPECT_EQ(form.console().toolName(), "esptool.exe");
    EXPECT_EQ(form.console().currentMode(), RunMode::None);
    EXPECT_EQ(form.console().detectStep(), 0);
    EXPECT_TRUE(form.console().idle());
}

// A drop-down list: no other rate can be typed in.
TEST_F(MainWindowTest, SpeedOffersFourRatesThatCannotBeTyped) {
    TForm1& form = createForm();

    QStringList rates;
    for (int index = 0; index < form.cbbSpeed->count(); ++index)
        rates << form.cbbSpeed->itemText(index);
    // Compares the order as well as the values; the first rate is also the one selected at the
    // start.
    EXPECT_EQ(rates, QStringList({"115200", "230400", "460800", "921600"}));
    EXPECT_FALSE(form.cbbSpeed->isEditable());
    EXPECT_EQ(form.lblSpeed->buddy(), form.cbbSpeed);
}

TEST_F(MainWindowTest, ShowsExactlyTheControlsAUserSees) {
    TForm1& form = createForm();
    form.show();

    for (QWidget* shown : std::initializer_list<QWidget*>{
             form.btnStart, form.bntDetect, form.btnErase, form.btnBackup, form.btnAbout, form.btnBrowse,
             form.btnChange, form.bntComRefresh, form.GroupBox1, form.memLog, form.lblSpeed, form.cbbSpeed})
        EXPECT_TRUE(shown->isVisible()) << shown->objectName().toStdString();
    // These checks mean something only because the form is shown: before show() they would pass
    // for any control. The list above proves that it is.
    for (QWidget* hidden :
         std::initializer_list<QWidget*>{form.btnMac, form.btnChio, form.btnAutoFlashSize, form.Label6})
        EXPECT_FALSE(hidden->isVisible()) << hidden->objectName().toStdString();
}

// Only the flash size's caption ends in a blank. A detected address reads "Mac Address : " and
// then the address, so the blank there arrives with the value and not with this caption.
TEST_F(MainWindowTest, ChipInformationCaptionsKeepTheirBlanks) {
    TForm1& form = createForm();

    EXPECT_EQ(form.lblFlashSize->text(), "Flash Size : ");
    EXPECT_EQ(form.lblMacAddress->text(), "Mac Address :");
    EXPECT_EQ(form.lblChipid->text(), "Chip ID :");
}

TEST_F(MainWindowTest, FrameIsFixedWithoutMaximise) {
    TForm1& form = createForm();

    EXPECT_EQ(form.size(), QSize(710, 791));
    // Equal minimum and maximum sizes are what keeps the user from resizing the window.
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    EXPECT_FALSE(form.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(form.windowFlags() & Qt::WindowMinimizeButtonHint);
    // The status bar reaches past the window's 710 x 791: it is 728 wide and ends at 760 + 37 =
    // 797.
    EXPECT_EQ(form.lblStatut->geometry(), QRect(0, 760, 728, 37));
}

// As the list opens, whichever the style.
TEST_F(MainWindowTest, EveryOptionListHasItemsTwentyFivePixelsHigh) {
    TForm1& form = createForm();
    for (QComboBox* box :
         {form.cbbFirmware, form.cbbPort, form.cbbFlashMode, form.cbbFlashSize, form.cbbFrequency, form.cbbSpeed}) {
        SCOPED_TRACE(box->objectName().toStdString());
        // A list without rows has no row height to measure (sizeHintForRow gives -1), so an empty
        // box gets an item first.
        if (box->count() == 0)
            box->addItem("item");
        // The height is taken while the list is open, because opening it may still change how the
        // view lays out its rows.
        box->showPopup();
        EXPECT_EQ(box->view()->sizeHintForRow(0), 25);
        box->hidePopup();
    }
}

TEST_F(MainWindowTest, HintsBreakLinesWithCrLf) {
    TForm1& form = createForm();

    EXPECT_EQ(form.btnStart->toolTip(), "Flash ESP\r\n\r\nBe careful to select a com port and a firmware");
    EXPECT_EQ(form.btnErase->toolTip(), "Erase the ESP\r\n\r\nBe careful, when the erase start, it's not possible "
                                        "to stop.\r\nYou loose all data on ESP.");
    EXPECT_EQ(form.btnChange->toolTip(),
              "Choose a directory with firmware\r\n\r\nAll firmware must have a \".bin\" extension");
    EXPECT_EQ(form.lblChipid->toolTip(), "Click to copy data on clipboard");
    EXPECT_EQ(form.btnBackup->toolTip(), "");
}

TEST_F(MainWindowTest, StatusSwitchesCaptionAndColour) {
    TForm1& form = createForm();

    // Running comes first because the form starts as STOPPED and red; the second half then checks
    // a real change back.
    form.setRunningStatus();
    EXPECT_EQ(form.lblStatut->text(), "RUNNING");
    EXPECT_EQ(statusColour(form), QColor(0, 128, 0));
    form.setStoppedStatus();
    EXPECT_EQ(form.lblStatut->text(), "STOPPED");
    EXPECT_EQ(statusColour(form), QColor(255, 0, 0));
}

TEST_F(MainWindowTest, ActionButtonsHideAndShowTogether) {
    TForm1& form = createForm();
    form.show();

    form.setActionButtonsVisible(false);
    for (QWidget* button : {form.btnStart, form.bntDetect, form.btnErase, form.btnBackup})
        EXPECT_FALSE(button->isVisible());
    // The About button shows that only the action buttons were hidden, and not the window or all
    // its controls.
    EXPECT_TRUE(form.btnAbout->isVisible());
    form.setActionButtonsVisible(true);
    for (QWidget* button : {form.btnStart, form.bntDetect, form.btnErase, form.btnBackup})
        EXPECT_TRUE(button->isVisible());
}

struct CentringCase {
    QSize screen;
    QPoint expected;
};

// FormFixture is already a googletest fixture, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second testing::Test base.
class CentringTest : public FormFixture, public testing::WithParamInterface<CentringCase> {};

TEST_P(CentringTest, CentresOnThePrimaryScreenRoundingHalvesToEven) {
    scripted.screenSize = GetParam().screen;
    TForm1& form = createForm();

    EXPECT_EQ(outerFramePosition(form), GetParam().expected); // as the system has it, where there is a frame
}

// Half of what the 710 x 791 window leaves free: (1920 - 710) / 2 = 605 and (1080 - 791) / 2 =
// 144.5, which goes to 144, while 129.5 goes to 130. A screen of 768 lines is lower than the
// window, so -11.5 becomes -12 and the top edge lies above the screen.
INSTANTIATE_TEST_SUITE_P(Screens, CentringTest,
                         testing::Values(CentringCase{{1920, 1080}, {605, 144}}, CentringCase{{1680, 1050}, {485, 130}},
                                         CentringCase{{1366, 768}, {328, -12}}));

// 144.5 and 46.5 tell this from rounding halves away from zero, which gives 145 and 47; 129.5 and
// -11.5 tell it from cutting off the fraction, which gives 129 and -11.
TEST(RoundHalfToEven, TakesHalvesToTheEvenNeighbour) {
    EXPECT_EQ(roundHalfToEven(144.5), 144);
    EXPECT_EQ(roundHalfToEven(129.5), 130);
    EXPECT_EQ(roundHalfToEven(-11.5), -12);
    EXPECT_EQ(roundHalfToEven(46.5), 46);
    EXPECT_EQ(roundHalfToEven(605.0), 605);
}

TEST_F(MainWindowTest, AnErrorInsideCreationIsShownAndSkipsTheRest) {
    // Thrown from within the creation of the form, at the point where it asks for the screen size.
    scripted.beforeScreenSize = [] { throw std::runtime_error("screen unavailable"); };
    TForm1& form = createForm();

    EXPECT_EQ(scripted.errors, QStringList{"screen unavailable"});
    EXPECT_EQ(form.lblStatut->text(), "STOPPED");         // set before the failing step
    // The form is not shown yet, so isVisible() would be false in any case; isVisibleTo tells
    // whether the button would appear along with the form.
    EXPECT_FALSE(form.bntComRefresh->isVisibleTo(&form)); // a later step
    // The label still holds its own name: the caption "Chip ID :" is set after the failing step.
    EXPECT_EQ(form.lblChipid->text(), "lblChipid");
    form.show();
    EXPECT_TRUE(form.isVisible());
}

} // namespace
