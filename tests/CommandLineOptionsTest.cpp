// The program's own options, answered on the terminal, and the toolkit's, left to it.

#include "app/CommandLineOptions.h"

#include <gmock/gmock.h>

namespace {

struct CommandLineCase {
    const char* name;
    QStringList arguments;
    bool answers;
};

class CommandLineOptionsTest : public testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineOptionsTest, AnswersHelpAndVersionAndLeavesTheRestToTheWindow) {
    EXPECT_EQ(CommandLineOptions(GetParam().arguments).answersWithoutWindow(), GetParam().answers);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineOptionsTest,
    testing::Values(
        CommandLineCase{"None", {"flashdock"}, false}, CommandLineCase{"Version", {"flashdock", "--version"}, true},
        CommandLineCase{"ShortVersion", {"flashdock", "-v"}, true},
        CommandLineCase{"Help", {"flashdock", "--help"}, true}, CommandLineCase{"ShortHelp", {"flashdock", "-h"}, true},
        CommandLineCase{"ToolkitOptions", {"flashdock", "-platform", "offscreen", "-style", "fusion"}, false},
        CommandLineCase{"VersionAfterToolkitOptions", {"flashdock", "-platform", "xcb", "--version"}, true},
        CommandLineCase{"AfterTheEndOfOptions", {"flashdock", "--", "--version"}, false}),
    [](const testing::TestParamInfo<CommandLineCase>& info) { return std::string(info.param.name); });

TEST(CommandLineHelp, NamesBothOptions) {
    const CommandLineAnswer answer = CommandLineOptions({"flashdock", "--help"}).answer();

    EXPECT_THAT(answer.text.toStdString(), testing::AllOf(testing::HasSubstr("--help"), testing::HasSubstr("--version"),
                                                          testing::HasSubstr("esptool.exe")));
    EXPECT_EQ(answer.exitCode, 0);
}

} // namespace
