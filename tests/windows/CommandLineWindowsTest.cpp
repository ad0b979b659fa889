// The system's own splitter, which programs use that do not take their arguments from the C runtime.
#include "platform/CommandLine.h"
#include "platform/SystemText_win.h"
#include "tests/support/HostileArguments.h"

#include <windows.h>

#include <shellapi.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> splitBySystem(const std::string& line) {
    int count = 0;
    LPWSTR* words = ::CommandLineToArgvW(wideText(line).c_str(), &count);
    if (words == nullptr)
        return {};
    std::vector<std::string> split;
    for (int index = 0; index < count; ++index)
        split.push_back(systemBytes(words[index]));
    ::LocalFree(words);
    return split;
}

TEST(CommandLineWindowsTest, TheSystemsSplitterFindsEveryArgumentUnchanged) {
    const std::string program = "C:\\my tools\\esptool.exe";
    std::vector<std::string> expected = {program};
    expected.insert(expected.end(), kHostileArguments.begin(), kHostileArguments.end());

    EXPECT_THAT(splitBySystem(joinCommandLine(program, kHostileArguments)), testing::ElementsAreArray(expected));
}

} // namespace
