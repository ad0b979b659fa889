// The program started where no window can be opened, as over ssh or with a mistyped platform: one line on the
// error stream names the cause, and it ends with status 1, never with an abort and its core dump.

#include "platform/CommandLine.h"
#include "runner/ShellCommandRunner.h"
#include "tests/support/NamedCase.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// A display that no X server here serves: neither its socket nor its lock file exists.
std::string absentDisplay() {
    for (int number = 900;; ++number) {
        const std::string suffix = std::to_string(number);
        if (!std::filesystem::exists("/tmp/.X11-unix/X" + suffix) &&
            !std::filesystem::exists("/tmp/.X" + suffix + "-lock"))
            return ':' + suffix;
    }
}

struct NoDisplayCase : NamedCase<NoDisplayCase> {
    std::vector<std::string> arguments;
    TEnvironmentOverrides environment; // over one with no display and no platform named
    std::vector<std::string> named;    // what the line says
};

class StartWithoutDisplay : public testing::TestWithParam<NoDisplayCase> {};

TEST_P(StartWithoutDisplay, EndsWithOneLineNamingTheCauseAndStatus1) {
    const NoDisplayCase& c = GetParam();
    TShellCommandRunner runner;
    runner.CommandLine = joinCommandLine(FLASHDOCK_PROGRAM, c.arguments);
    runner.EnvironmentOverrides = {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}};
    for (const auto& [name, value] : c.environment)
        runner.EnvironmentOverrides[name] = value;
    std::string output;
    runner.OnOutputChunk = [&output](const char* chunk, int32_t count) {
        output += TShellCommandRunner::ChunkToString(chunk, count);
    };

    runner.Run(nullptr, true);

    EXPECT_EQ(runner.End.TermSignal, 0) << "ended by a signal";
    EXPECT_EQ(runner.End.ExitStatus, 1);
    EXPECT_THAT(output, testing::StartsWith("flashdock: "));
    EXPECT_EQ(output.find('\n'), output.size() - 1) << "not one line:\n" << output;
    for (const std::string& named : c.named)
        EXPECT_THAT(output, testing::HasSubstr(named));
}

const std::vector<std::string> kUnknownPlatform = {"unknown platform \"bogus\"", "offscreen", "xcb"};

INSTANTIATE_TEST_SUITE_P(
    Causes, StartWithoutDisplay,
    testing::Values(
        NoDisplayCase{"DisplayNotSet", {}, {}, {"no display can be opened", "DISPLAY is not set"}},
        NoDisplayCase{
            "AbsentDisplayOption", {"-display", absentDisplay()}, {}, {"no display can be opened", absentDisplay()}},
        NoDisplayCase{
            "AbsentDisplayVariable", {}, {{"DISPLAY", absentDisplay()}}, {"no display can be opened", absentDisplay()}},
        NoDisplayCase{"FrameBufferThatCannotBeOpened",
                      {"-platform", "linuxfb:fb=/nonexistent/fb0"},
                      {},
                      {"no display can be opened", "\"linuxfb\" found no screen"}},
        NoDisplayCase{"UnknownPlatformOption", {"-platform", "bogus"}, {}, kUnknownPlatform},
        NoDisplayCase{"UnknownPlatformVariable", {}, {{"QT_QPA_PLATFORM", "bogus"}}, kUnknownPlatform},
        // Qt reads its options only as two words: these are rewritten for it, not passed by unread.
        NoDisplayCase{"UnknownPlatformAttached", {"-platform=bogus"}, {}, kUnknownPlatform},
        NoDisplayCase{"UnknownPlatformAttachedTwoDashes", {"--platform=bogus"}, {}, kUnknownPlatform},
        NoDisplayCase{"AbsentDisplayAttached",
                      {"-display=" + absentDisplay()},
                      {},
                      {"no display can be opened", absentDisplay()}}),
    testing::PrintToStringParamName());

} // namespace
