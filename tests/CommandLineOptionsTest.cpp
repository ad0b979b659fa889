// The program's own options, answered on the terminal; the toolkit's, left to it with their values; and
// the others, refused.

#include "app/CommandLineOptions.h"
#include "tests/support/NamedCase.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace {

// What a command line comes to. `Window` stands for no answer on the terminal; the other three are
// kinds of answer.
enum class Outcome { Window, Help, Version, Error };

// Sorts a whole command line, program name included, into one outcome. It goes by the exit code
// and the presence of one word, so the wording of the answers can change without touching the
// cases.
Outcome outcomeOf(const QStringList& arguments) {
    const CommandLineOptions options(arguments);
    // Toolkit options, plain arguments and an empty command line all end here, before any answer
    // is asked for.
    if (!options.answersWithoutWindow())
        return Outcome::Window;
    const CommandLineAnswer answer = options.answer();
    // Tested before the text, so that an error line is never taken for help or version, whatever
    // it says.
    if (answer.exitCode == 2)
        return Outcome::Error;
    // `Version` is what remains: an answer whose exit code is not 2 and whose text lacks "Usage:".
    // A help text without that exact word would therefore be counted as a version.
    return answer.text.contains(QLatin1String("Usage:")) ? Outcome::Help : Outcome::Version;
}

// The leading string of each case goes to the `NamedCase` base. `PrintToStringParamName` makes the
// test's name from the printed case, so what is printed must be unique within its list and hold
// only letters, digits and underscores.
struct CommandLineCase : NamedCase<CommandLineCase> {
    QStringList arguments; // after the program's name
    Outcome outcome;
};

// Adds no state of its own; the lists of cases below all run through the one test body.
class CommandLineOptionsTest : public testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineOptionsTest, AnswersOursLeavesTheToolkitsAndRefusesTheRest) {
    // The program's name takes the first place, as in `argv`, so a case's own arguments start at
    // the second.
    EXPECT_EQ(outcomeOf(QStringList{"flashdock"} + GetParam().arguments), GetParam().outcome);
}

// Besides the accepted spellings, this fixes two limits: after "--" even "--version" is a plain
// argument, and a word without a dash, such as "image.bin", is not refused.
INSTANTIATE_TEST_SUITE_P(Ours, CommandLineOptionsTest,
                         testing::Values(CommandLineCase{"None", {}, Outcome::Window},
                                         CommandLineCase{"Version", {"--version"}, Outcome::Version},
                                         CommandLineCase{"ShortVersion", {"-v"}, Outcome::Version},
                                         CommandLineCase{"SingleDashVersion", {"-version"}, Outcome::Version},
                                         CommandLineCase{"Help", {"--help"}, Outcome::Help},
                                         CommandLineCase{"ShortHelp", {"-h"}, Outcome::Help},
                                         CommandLineCase{"QuestionMark", {"-?"}, Outcome::Help},
                                         CommandLineCase{"AfterTheEndOfOptions", {"--", "--version"}, Outcome::Window},
                                         CommandLineCase{"NotAnOption", {"image.bin"}, Outcome::Window}),
                         testing::PrintToStringParamName());

// Each of the toolkit's options with a value that would be ours if it were an option: the value goes with it.
INSTANTIATE_TEST_SUITE_P(
    ToolkitsWithValues, CommandLineOptionsTest,
    testing::Values(CommandLineCase{"Platform", {"-platform", "--version"}, Outcome::Window},
                    CommandLineCase{"PlatformPluginPath", {"-platformpluginpath", "-v"}, Outcome::Window},
                    CommandLineCase{"PlatformTheme", {"-platformtheme", "--help"}, Outcome::Window},
                    CommandLineCase{"Plugin", {"-plugin", "-h"}, Outcome::Window},
                    CommandLineCase{"QmlDebugger", {"-qmljsdebugger", "--version"}, Outcome::Window},
                    CommandLineCase{"QmlDebuggerAttached", {"-qmljsdebugger=port:1234,block"}, Outcome::Window},
                    CommandLineCase{"WindowGeometry", {"-qwindowgeometry", "-v"}, Outcome::Window},
                    CommandLineCase{"WindowIcon", {"-qwindowicon", "--help"}, Outcome::Window},
                    CommandLineCase{"WindowTitle", {"-qwindowtitle", "--version"}, Outcome::Window},
                    CommandLineCase{"Session", {"-session", "-h"}, Outcome::Window},
                    CommandLineCase{"Display", {"-display", "--version"}, Outcome::Window},
                    CommandLineCase{"Geometry", {"-geometry", "-v"}, Outcome::Window},
                    CommandLineCase{"Name", {"-name", "--help"}, Outcome::Window},
                    CommandLineCase{"Icon", {"-icon", "-h"}, Outcome::Window},
                    CommandLineCase{"Title", {"-title", "--version"}, Outcome::Window},
                    CommandLineCase{"Visual", {"-visual", "-v"}, Outcome::Window},
                    CommandLineCase{"Style", {"-style", "--help"}, Outcome::Window},
                    CommandLineCase{"StyleAttached", {"-style=fusion"}, Outcome::Window},
                    CommandLineCase{"StyleSheet", {"-stylesheet", "-h"}, Outcome::Window},
                    CommandLineCase{"StyleSheetAttached", {"-stylesheet=x.qss"}, Outcome::Window},
                    CommandLineCase{"TwoDashes", {"--platform", "offscreen", "--style", "fusion"}, Outcome::Window},
                    CommandLineCase{"VersionAfterThem",
                                    {"-platform", "xcb", "-stylesheet", "x.qss", "--version"},
                                    Outcome::Version}),
    testing::PrintToStringParamName());

// Those that take no value: the next argument is ours, and their letters are never read as ours.
INSTANTIATE_TEST_SUITE_P(ToolkitSwitches, CommandLineOptionsTest,
                         testing::Values(CommandLineCase{"Reverse", {"-reverse"}, Outcome::Window},
                                         CommandLineCase{
                                             "ReverseThenVersion", {"-reverse", "--version"}, Outcome::Version},
                                         CommandLineCase{"NoGrab", {"-nograb", "-h"}, Outcome::Help},
                                         CommandLineCase{"DoGrab", {"--dograb"}, Outcome::Window},
                                         CommandLineCase{"WidgetCount", {"-widgetcount", "-v"}, Outcome::Version}),
                         testing::PrintToStringParamName());

// One bad option decides the outcome even when a good one follows: "--bogus --version" is an
// error, not a version. "-hv" is not split into "-h" and "-v". A toolkit option is refused too
// when its value is wrong in kind: "-reverse=yes" gives one to a switch, and "-platform" at the
// end of the line lacks the one it needs.
INSTANTIATE_TEST_SUITE_P(Unknown, CommandLineOptionsTest,
                         testing::Values(CommandLineCase{"Long", {"--bogus"}, Outcome::Error},
                                         CommandLineCase{"SingleDash", {"-bogus"}, Outcome::Error},
                                         CommandLineCase{"LettersOfOurs", {"-hv"}, Outcome::Error},
                                         CommandLineCase{"BeforeVersion", {"--bogus", "--version"}, Outcome::Error},
                                         CommandLineCase{"AfterAToolkitOption", {"-reverse", "-x"}, Outcome::Error},
                                         CommandLineCase{"ToolkitValueGiven", {"-reverse=yes"}, Outcome::Error},
                                         CommandLineCase{"ToolkitValueMissing", {"-platform"}, Outcome::Error},
                                         CommandLineCase{
                                             "PlatformParameterAsAnOption", {"-dialogs", "none"}, Outcome::Error}),
                         testing::PrintToStringParamName());

// A refused command line together with the option its error line has to quote.
struct ErrorCase : NamedCase<ErrorCase> {
    QStringList arguments; // after the program's name
    // Written without its value: for "--bogus=1" the line must quote '--bogus'.
    const char* named;     // what the line must name
};

class CommandLineErrorTest : public testing::TestWithParam<ErrorCase> {};

TEST_P(CommandLineErrorTest, IsOneLineNamingTheOptionAndPointingToTheHelp) {
    // `answer()` is asked directly, without `answersWithoutWindow()`, because each case here is
    // one that gets refused.
    const CommandLineAnswer answer = CommandLineOptions(QStringList{"flashdock"} + GetParam().arguments).answer();

    EXPECT_EQ(answer.exitCode, 2);
    // One line break in all, and that one at the very end, together prove that the answer is a
    // single complete line.
    EXPECT_EQ(answer.text.count(QLatin1Char('\n')), 1);
    EXPECT_TRUE(answer.text.endsWith(QLatin1Char('\n')));
    // The quotes make the match exact: '-bogus' is not found in '--bogus', nor '--bogus' in
    // '--bogus=1'.
    EXPECT_THAT(answer.text.toStdString(), testing::AllOf(testing::HasSubstr(std::string("'") + GetParam().named + "'"),
                                                          testing::HasSubstr("--help")));
}

// With several arguments the first bad one is named: "-reverse" is accepted, so "-x" is reported
// ahead of "--y". Our own options take no value, so "--version=2" is an error and does not print
// the version.
INSTANTIATE_TEST_SUITE_P(Errors, CommandLineErrorTest,
                         testing::Values(ErrorCase{"Long", {"--bogus"}, "--bogus"},
                                         ErrorCase{"SingleDash", {"-bogus"}, "-bogus"},
                                         ErrorCase{"WithAValue", {"--bogus=1"}, "--bogus"},
                                         ErrorCase{"FirstOfTwo", {"-reverse", "-x", "--y"}, "-x"},
                                         ErrorCase{"ValueMissing", {"-style"}, "-style"},
                                         ErrorCase{"ValueGiven", {"--version=2"}, "--version"}),
                         testing::PrintToStringParamName());

// What Qt is given: its options with a value as the two words it reads, everything else as it came.
struct ToolkitArgumentsCase : NamedCase<ToolkitArgumentsCase> {
    // Plain byte strings, not `QString`, so that arguments that are not valid UTF-8 can be given
    // and compared unchanged.
    std::vector<std::string> arguments; // after the program's name
    std::vector<std::string> forToolkit;
};

class ToolkitArgumentsTest : public testing::TestWithParam<ToolkitArgumentsCase> {};

// The program's name is put in front of both lists, so each case also checks that
// `toolkitArguments()` keeps it in first place.
TEST_P(ToolkitArgumentsTest, AreTheTwoWordsQtReads) {
    std::vector<std::string> arguments{"flashdock"};
    arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    std::vector<std::string> expected{"flashdock"};
    expected.insert(expected.end(), GetParam().forToolkit.begin(), GetParam().forToolkit.end());

    EXPECT_EQ(toolkitArguments(arguments), expected);
}

// The split is at the first equals sign only: "-qwindowtitle=Z=1 2" becomes "-qwindowtitle" and
// "Z=1 2". An empty value still yields a second word, as the option would otherwise take the next
// argument for its value. A word that is itself a value stays whole: after "-platform",
// "-qwindowtitle=Z" is not split. Unknown options pass through as they are, since refusing them is
// the work of `CommandLineOptions`.
INSTANTIATE_TEST_SUITE_P(
    Options, ToolkitArgumentsTest,
    testing::Values(
        ToolkitArgumentsCase{"Platform", {"-platform=offscreen"}, {"-platform", "offscreen"}},
        ToolkitArgumentsCase{"TwoDashes", {"--platform=offscreen"}, {"-platform", "offscreen"}},
        ToolkitArgumentsCase{"WindowTitle", {"-qwindowtitle=Z=1 2"}, {"-qwindowtitle", "Z=1 2"}},
        ToolkitArgumentsCase{"EmptyValue", {"-display="}, {"-display", ""}},
        ToolkitArgumentsCase{"AlreadyTwoWords", {"-platform", "-qwindowtitle=Z"}, {"-platform", "-qwindowtitle=Z"}},
        ToolkitArgumentsCase{"QmlDebuggerReadAttached", {"-qmljsdebugger=port:1234"}, {"-qmljsdebugger=port:1234"}},
        ToolkitArgumentsCase{"Switch", {"-reverse", "-nograb"}, {"-reverse", "-nograb"}},
        ToolkitArgumentsCase{"NotAnOption", {"platform=offscreen", "x.bin"}, {"platform=offscreen", "x.bin"}},
        ToolkitArgumentsCase{"NotTheToolkits", {"--bogus=1"}, {"--bogus=1"}},
        ToolkitArgumentsCase{"AfterTheEndOfOptions", {"--", "-platform=offscreen"}, {"--", "-platform=offscreen"}},
        ToolkitArgumentsCase{"Bytes", {"-qwindowtitle=\xe9\xff"}, {"-qwindowtitle", "\xe9\xff"}}),
    testing::PrintToStringParamName());

// Help has to name the program's own options and also mention esptool.exe.
TEST(CommandLineHelp, NamesBothOptions) {
    const CommandLineAnswer answer = CommandLineOptions({"flashdock", "--help"}).answer();

    EXPECT_THAT(answer.text.toStdString(), testing::AllOf(testing::HasSubstr("--help"), testing::HasSubstr("--version"),
                                                          testing::HasSubstr("esptool.exe")));
    // Asking for help is a success, unlike a refused option, which ends with 2.
    EXPECT_EQ(answer.exitCode, 0);
}

} // namespace
