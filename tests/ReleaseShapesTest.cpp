/*
 * Runs detection, flashing and backup through the window's form, once for each of four output
 * styles of a simulated esptool. The fixture sets the style, offers the port SIM0, installs the
 * tool and picks the port. Each test then clicks a button and waits for the run to end before it
 * reads the labels, the bar or the files.
 */
#include "tests/support/ApplicationImage.h"
#include "tests/support/ChildProcesses.h"
#include "tests/support/Pattern.h"
#include "tests/support/RunFixture.h"

#include <QDir>

#include <gmock/gmock.h>

#include <algorithm>

namespace {

// The whole window against the simulated tool printing the output of each esptool release Flashdock reads.
class ReleaseShapesTest : public RunFixture, public testing::WithParamInterface<const char*> {
protected:
    // A member, so the style is in the environment before SetUp runs.
    const ScopedEnvironmentVariable style_{"ESPTOOL_SIM_STYLE", GetParam()};

    void SetUp() override {
        RunFixture::SetUp();
        presentPorts({"SIM0"});
        installSimulatedTool();
        TForm1& shown = createShownForm();
        pick(shown.cbbPort, "SIM0");
    }
};

TEST_P(ReleaseShapesTest, DetectFillsTheChipInformation) {
    form->bntDetectClick();
    ASSERT_TRUE(waitForRunEnd());

    EXPECT_EQ(form->lblMacAddress->text(), "Mac Address : " + kSimulatedMac);
    EXPECT_EQ(form->lblFlashSize->text(), "Flash Size : 4MB");
    EXPECT_EQ(form->cbbFlashSize->currentText(), "4");
    EXPECT_EQ(form->lblChipid->text(), "Chip ID : " + kSimulatedChipId);
    EXPECT_THAT(scripted.informations, testing::IsEmpty());
}

TEST_P(ReleaseShapesTest, FlashMovesTheBarUpToOneHundredAndBackupReadsTheImageBack) {
    const QByteArray image = applicationImage(QByteArray::fromStdString(patternBytes(3, 256 * 1024)));
    writeFile("app.bin", image);
    form->btnBrowseClick();
    form->cbbFirmware->setCurrentIndex(0);
    pick(form->cbbFlashSize, "4");
    // Fast enough for a test, slow enough that the updates come one by one, as from a board, even on a busy
    // machine or in a sanitizer build.
    qputenv("ESPTOOL_SIM_SPEED", "50");
    std::vector<int> bar;
    // The signal comes only when the value changes, so repeated values are not recorded.
    QObject::connect(form->prgAvance, &QProgressBar::valueChanged, [&bar](int value) { bar.push_back(value); });

    form->btnStartClick();
    ASSERT_TRUE(waitForRunEnd());

    ASSERT_FALSE(bar.empty());
    EXPECT_TRUE(std::is_sorted(bar.begin(), bar.end())) << testing::PrintToString(bar);
    // A bar that jumps from 0 to 100 would also be sorted and end at 100; two values in between
    // show that it really moved.
    EXPECT_GE(std::count_if(bar.begin(), bar.end(), [](int value) { return value > 0 && value < 100; }), 2)
        << testing::PrintToString(bar);
    EXPECT_EQ(bar.back(), 100);

    qputenv("ESPTOOL_SIM_SPEED", "instant");
    // A backup of 1 MB, though the flash was written with 4 selected: the file must have exactly
    // 1048576 bytes.
    pick(form->cbbFlashSize, "1");
    scripted.saveAnswers = {QDir::current().absoluteFilePath("backup.bin")};
    form->btnBackupClick();
    ASSERT_TRUE(waitForRunEnd());

    const QByteArray backup = readFile("backup.bin");
    ASSERT_EQ(backup.size(), 1024 * 1024);
    EXPECT_TRUE(backup.left(image.size()) == image);
    // Behind the image the flash was never written, and erased flash reads as 0xFF.
    EXPECT_EQ(backup.mid(image.size()), QByteArray(backup.size() - image.size(), '\xFF'));
    EXPECT_EQ(form->prgAvance->value(), 100);
}

INSTANTIATE_TEST_SUITE_P(Releases, ReleaseShapesTest, testing::Values("2", "3", "4", "5"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             // Turns "2" into the test name esptool2x.
                             return std::string("esptool") + info.param + "x";
                         });

} // namespace
