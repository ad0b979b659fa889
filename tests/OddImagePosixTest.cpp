#include "tests/support/HelperPrograms.h"
#include "tests/support/NamedCase.h"
#include "tests/support/RunFixture.h"

#include <gmock/gmock.h>

#include <functional>

#include <sys/stat.h>

namespace {

// Something at the image's path that is not a regular file: the tool would read it for ever. It is listed (a link
// counts as a file by its name), and asked about like any image that may not boot.
struct OddImage : NamedCase<OddImage> {
    std::function<bool()> make; // makes image.bin
};

class OddImageTest : public RunFixture, public testing::WithParamInterface<OddImage> {};

TEST_P(OddImageTest, IsQuestionedAndNoWritesNothing) {
    presentPorts({"COM3"});
    installTool(helperProgram("print_args"));
    ASSERT_TRUE(GetParam().make());
    TForm1& form = createShownForm();
    pick(form.cbbPort, "COM3");
    form.cbbFirmware->setCurrentIndex(0);
    ASSERT_EQ(form.cbbFirmware->currentIndex(), 0) << "the image is not listed";
    scripted.questionAnswers = {kAnswerNo};

    form.btnStartClick();

    ASSERT_EQ(scripted.questions.size(), 1u);
    EXPECT_EQ(scripted.questions[0].caption, "Check the image");
    EXPECT_EQ(scripted.questions[0].message,
              "\u201cimage.bin\u201d is not a regular file but a device, a pipe or a folder: the flashing tool may "
              "read it for ever.\nFlash it anyway?");
    EXPECT_EQ(scripted.questions[0].defaultResult, kAnswerNo);
    EXPECT_TRUE(noRunStarted());
}

INSTANTIATE_TEST_SUITE_P(
    Files, OddImageTest,
    testing::Values(OddImage{"LinkToADevice", [] { return QFile::link("/dev/zero", "image.bin"); }},
                    OddImage{"LinkToAPipe",
                             [] { return ::mkfifo("pipe", 0600) == 0 && QFile::link("pipe", "image.bin"); }}),
    testing::PrintToStringParamName());

} // namespace
