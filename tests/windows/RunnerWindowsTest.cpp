// How the Win32 process layer starts a child: the hidden window, what cannot be started, and where the
// program file is looked for.
#include "platform/CommandLine.h"
#include "platform/SystemText_win.h"
#include "runner/ShellCommandRunner.h"
#include "tests/support/ChildProcesses.h"
#include "tests/support/HelperPrograms.h"
#include "tests/support/RunRecorder.h"

#include <windows.h>

#include <gtest/gtest.h>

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

} // namespace
