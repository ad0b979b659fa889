// How the Win32 process layer starts a child: the hidden window, what cannot be started, and where the
// program file is looked for.
#include "platform/CommandLine.h"
#include "platform/StopSteps.h"
#include "platform/SystemText_win.h"
#include "runner/ShellCommandRunner.h"
#include "tests/support/ChildProcesses.h"
#include "tests/support/HelperPrograms.h"
#include "tests/support/RunRecorder.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Paths reach the process layer as byte strings in the system code page.
std::string systemPath(const std::filesystem::path& path) {
    return systemBytes(path.wstring());
}

TEST(WindowsChildTest, StartsWithItsWindowHidden) {
    DirectRun run(joinCommandLine(helperProgram("report_show_window"), {}));

    EXPECT_EQ(run.runner.Run(nullptr, true), 0);

    EXPECT_EQ(run.recorder.text, "hidden\n");
}

// Windows compares variable names without regard to case: an override replaces the variable whatever the
// case of its name, and the child sees one variable, not two.
TEST(WindowsChildTest, OverridesAVariableWhoseNameDiffersInCase) {
    const ScopedEnvironmentVariable term("Term", "xterm-256color");
    const ScopedEnvironmentVariable noColor("no_color", "0");
    DirectRun run(joinCommandLine(helperProgram("print_environment"), {}));
    run.runner.EnvironmentOverrides = {{"TERM", "dumb"}, {"NO_COLOR", "1"}};

    EXPECT_EQ(run.runner.Run(nullptr, true), 0);

    EXPECT_EQ(variablesNamed(run.recorder.text, {"TERM", "NO_COLOR"}),
              (std::vector<std::string>{"NO_COLOR=1", "TERM=dumb"}));
}

// A folder of the test's own under the temporary folder, removed with everything in it afterwards.
class ChildFolderTest : public testing::Test {
protected:
    std::filesystem::path folder;

    void SetUp() override {
        const std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
        folder = std::filesystem::temp_directory_path() /
                 ("flashdock-" + std::to_string(::GetCurrentProcessId()) + "-" + test);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::string fileWith(const std::string& name, const std::string& content) {
        const std::filesystem::path path = folder / name;
        std::ofstream(path, std::ios::binary) << content;
        return systemPath(path);
    }

    // A copy of the program that prints its arguments, under another name and folder.
    void copyPrintArgs(const std::filesystem::path& to) {
        std::filesystem::create_directories(to.parent_path());
        std::filesystem::copy_file(helperProgram("print_args"), to);
    }
};

// An empty line, a missing file, a file that is no program, a folder.
TEST_F(ChildFolderTest, ChildThatCannotBeStartedEndsWithTheReasonThenOneEndCall) {
    const std::vector<std::string> lines = {
        "",
        quoteArgument(systemPath(folder / "missing.exe")),
        quoteArgument(fileWith("not-a-program.exe", "\x01\x02garbage")),
        quoteArgument(systemPath(folder)),
    };
    for (const std::string& line : lines)
        expectStartFailureThenOneEndCall(line);
}

// The paths of the programs started below hold characters outside ASCII.
TEST_F(ChildFolderTest, FindsABareNameInTheStartDirectory) {
    const std::filesystem::path startDirectory = folder / L"start d\u00e9";
    copyPrintArgs(startDirectory / "tool.exe");
    DirectRun run(joinCommandLine("tool.exe", {"found"}));
    run.runner.WorkingDirectory = systemPath(startDirectory);

    EXPECT_EQ(run.runner.Run(nullptr, true), 0);

    EXPECT_EQ(run.recorder.text, "found\n");
}

// Left to itself, the system would find these in the folder of the test program and on the search path.
TEST_F(ChildFolderTest, LooksForABareNameNowhereElse) {
    for (const char* program : {"print_args.exe", "cmd.exe"})
        expectStartFailureThenOneEndCall(joinCommandLine(program, {"/c", "echo found"}), systemPath(folder));
}

TEST_F(ChildFolderTest, StartsAProgramWhosePathHoldsBlanksAndCharactersOutsideAscii) {
    const std::filesystem::path program = folder / L"my t\u00f6ols" / "esp tool.exe";
    copyPrintArgs(program);
    DirectRun run(joinCommandLine(systemPath(program), {"a b", "c"}));

    EXPECT_EQ(run.runner.Run(nullptr, true), 0);

    EXPECT_EQ(run.recorder.text, "a b\nc\n");
}

// Espressif's esptool for Windows is a one-file program whose starter runs the real tool as its child: every process
// the tool starts belongs to its run, and ends with it.
const std::string kOneFileTool = joinCommandLine(helperProgram("one_file_tool"), {});
constexpr auto kSafetyNet = std::chrono::seconds(30);

// Whether the process ends within the safety net; one that does not is ended here.
bool endsSoon(long id) {
    const bool ended = processEndsWithin(id, kSafetyNet);
    if (!ended)
        killProcess(id);
    return ended;
}

// What a run of the one-file tool showed, stopped as soon as the tool's child had said who it is.
struct StoppedToolWithAChild {
    long child = 0;
    bool childRanAtTheEnd = false;
};

StoppedToolWithAChild runStoppedOnceTheChildSpeaks(DirectRun& run) {
    StoppedToolWithAChild seen;
    run.runner.OnOutputChunk = [&, record = run.runner.OnOutputChunk](const char* chunk, int32_t count) {
        record(chunk, count);
        if (seen.child == 0 && (seen.child = idAfter(run.recorder.text, "child")) != 0)
            run.runner.RequestStop();
        if (count == 0 && seen.child != 0)
            seen.childRanAtTheEnd = !processEndsWithin(seen.child, std::chrono::milliseconds(0));
    };
    run.runner.Run(nullptr, true);
    return seen;
}

// The break does not end them: the stop's termination ends the tool's child with the tool, before the run ends.
TEST(ToolWithAChildTest, StopEndsTheToolsChildToo) {
    const TStopStepsOverride shortGraces({std::chrono::milliseconds(200), {}});
    DirectRun run(kOneFileTool);

    const StoppedToolWithAChild seen = runStoppedOnceTheChildSpeaks(run);

    ASSERT_NE(seen.child, 0) << run.recorder.text;
    EXPECT_TRUE(endsSoon(seen.child)) << "the tool's child outlived the stop";
    EXPECT_FALSE(seen.childRanAtTheEnd) << "the run ended before the tool's child";
    EXPECT_TRUE(run.runner.End.Stopped);
    EXPECT_FALSE(run.runner.End.LeftRunning);
}

// Here the starter ends at the stop's first request, as at a Ctrl-Break, and its busy child only at the second: the
// run waits for the child.
TEST(ToolWithAChildTest, StopEndsTheRunOnlyOnceTheToolsChildHasEnded) {
    DirectRun run(kOneFileTool);
    const TStopStepsOverride oneAfterTheOther({std::chrono::milliseconds(200), [&run](size_t step) {
                                                   killProcess(step == 0
                                                                   ? static_cast<long>(run.runner.Process->ProcessId())
                                                                   : idAfter(run.recorder.text, "child"));
                                               }});

    const StoppedToolWithAChild seen = runStoppedOnceTheChildSpeaks(run);

    ASSERT_NE(seen.child, 0) << run.recorder.text;
    EXPECT_FALSE(seen.childRanAtTheEnd) << "the run ended before the tool's child";
    EXPECT_TRUE(run.runner.End.Stopped);
    EXPECT_TRUE(endsSoon(seen.child));
}

// As when Flashdock ends, however it ends: the system closes what it held.
TEST(ToolWithAChildTest, EndOfTheProcessObjectEndsTheToolAndItsChild) {
    long tool = 0;
    long child = 0;
    {
        TProcess process;
        process.CommandLine = kOneFileTool;
        process.Execute();
        tool = static_cast<long>(process.ProcessId());
        std::string text;
        char buffer[256];
        for (int32_t n = 1; child == 0 && n > 0; child = idAfter(text, "child")) {
            n = process.Read(buffer, sizeof buffer);
            text.append(buffer, static_cast<size_t>(std::max(n, 0)));
        }
        ASSERT_NE(child, 0) << text;
    }

    EXPECT_TRUE(endsSoon(tool)) << "the tool outlived its process object";
    EXPECT_TRUE(endsSoon(child)) << "the tool's child outlived its process object";
}

} // namespace
