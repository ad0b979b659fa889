/*
 * Checks how command lines are joined, quoted and split, both as plain text and through a real
 * child process. One list of awkward arguments serves twice: a helper program prints back what it
 * received, and the splitter takes apart what the joiner wrote. Two tables then pin the exact text
 * written and the exact words read, so matching errors in joiner and splitter cannot cancel out.
 */
#include "platform/CommandLine.h"
#include "runner/ShellCommandRunner.h"
#include "tests/support/HelperPrograms.h"
#include "tests/support/HostileArguments.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;

TEST(CommandLineTest, HostileArgumentsReachTheChildUnchanged) {
    TShellCommandRunner runner;
    runner.CommandLine = joinCommandLine(helperProgram("print_args"), kHostileArguments);
    std::string output;
    runner.OnOutputChunk = [&output](const char* chunk, int32_t count) {
        output += TShellCommandRunner::ChunkToString(chunk, count);
    };

    ASSERT_EQ(runner.Run(nullptr, true), 0);

    std::string expected;
    for (const std::string& argument : kHostileArguments)
        expected += argument + '\n';
    EXPECT_EQ(output, expected);
}

TEST(CommandLineTest, SplitUndoesJoin) {
    std::vector<std::string> expected = {"esptool.exe"};
    expected.insert(expected.end(), kHostileArguments.begin(), kHostileArguments.end());

    EXPECT_THAT(splitCommandLine(joinCommandLine("esptool.exe", kHostileArguments)), ElementsAreArray(expected));
    EXPECT_THAT(splitCommandLine(joinCommandLine("my tools/esptool.exe", {"a"})),
                ElementsAre("my tools/esptool.exe", "a"));
}

struct QuotingCase {
    std::string argument;
    std::string written;
};

TEST(CommandLineTest, QuotesOnlyWhereTheRulesNeedIt) {
    const std::vector<QuotingCase> cases = {
        {"0x0", "0x0"},
        {"C:\\fw\\image.bin", "C:\\fw\\image.bin"},
        {"end\\", "end\\"},
        {"", "\"\""},
        {"a b", "\"a b\""},
        {"a\tb", "\"a\tb\""},
        {"a\"b", "\"a\\\"b\""},
        {"a b\\", "\"a b\\\\\""},
        {"a\\\"b", "\"a\\\\\\\"b\""},
        {"a\\b c", "\"a\\b c\""},
    };
    for (const QuotingCase& c : cases)
        EXPECT_EQ(quoteArgument(c.argument), c.written) << c.argument;
}

struct SplittingCase {
    std::string line;
    std::vector<std::string> words;
};

// Lines as the Microsoft C runtime splits them.
TEST(CommandLineTest, SplitsByTheMicrosoftRuntimeRules) {
    // Three backslashes and a quote give one backslash and a literal quote; four and a quote give
    // two backslashes and open a quoted part, so the blank in b c stays inside the word.
    const std::vector<SplittingCase> cases = {
        {"", {}},
        {"tool", {"tool"}},
        {"tool  a\t b ", {"tool", "a", "b"}},
        {"\"my tool\" \"abc\" d e", {"my tool", "abc", "d", "e"}},
        {"tool a\\\\b d\"e f\"g h", {"tool", "a\\\\b", "de fg", "h"}},
        {"tool a\\\\\\\"b c d", {"tool", "a\\\"b", "c", "d"}},
        {"tool a\\\\\\\\\"b c\" d e", {"tool", "a\\\\b c", "d", "e"}},
        {"tool \"\" x", {"tool", "", "x"}},
    };
    for (const SplittingCase& c : cases)
        EXPECT_THAT(splitCommandLine(c.line), ElementsAreArray(c.words)) << c.line;
}

} // namespace
