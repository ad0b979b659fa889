#include "console/ToolOutput.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

struct ProgressCase {
    QByteArray text;
    std::optional<int> progress;
};

TEST(ToolOutputTest, ProgressIsReadFromTheTwoCharactersAfterTheFirstParenthesis) {
    const std::vector<ProgressCase> cases = {
        {"\rWriting at 0x00004000... (7 %)", 7},
        {"(45 %)", 45},
        {"(100 %)", 10},
        {"(7", 7},
        {"( 7 %)", 7},
        {"(4(5", 4},
        {"read (12 %) then (99 %)", 12},
        {"262144 (45 %)\b\b\b\b", 45},
        {"ends with (", std::nullopt},
        {"((45 %)", std::nullopt},
        {"(", std::nullopt},
        {"no parenthesis 45", std::nullopt},
        {"(  ", std::nullopt},
        {"(ab %)", std::nullopt},
        {"(4%)", std::nullopt},
        {"(-5 %)", std::nullopt},
        {"", std::nullopt},
    };
    for (const ProgressCase& c : cases)
        EXPECT_EQ(progressOfChunk(c.text), c.progress) << c.text.toStdString();
}

struct LinesCase {
    QByteArray text;
    QByteArrayList lines;
};

TEST(ToolOutputTest, LinesAreCutAtEveryLineBreak) {
    const std::vector<LinesCase> cases = {
        {"", {}},
        {"one", {"one"}},
        {"a\r\nb", {"a", "b"}},
        {"a\n\rb", {"a", "", "b"}},
        {"a\r\r\nb", {"a", "", "b"}},
        {"a\rb\nc", {"a", "b", "c"}},
        {"a\n", {"a"}},
        {"a\r\n\r\n", {"a", ""}},
        {"\n", {""}},
        {QByteArray("a\0b\nc", 5), {QByteArray("a\0b", 3), "c"}},
    };
    for (const LinesCase& c : cases)
        EXPECT_EQ(cutIntoLines(c.text), c.lines) << c.text.toStdString();
}

// Output with `line` at `number`, every line before it a filler.
QByteArrayList outputWith(int number, const QByteArray& line) {
    QByteArrayList lines(number, "filler");
    lines.append(line);
    return lines;
}

struct DetectionCase {
    QByteArray mode;
    QByteArrayList lines;
    std::optional<DetectionResult::Fact> fact;
    QByteArray value;
};

TEST(ToolOutputTest, DetectionModesReadTheirLineByPosition) {
    using Fact = DetectionResult::Fact;
    const std::vector<DetectionCase> cases = {
        {"mac", outputWith(7, "MAC: 5c:cf:7f:12:34:56"), Fact::MacAddress, "5c:cf:7f:12:34:56"},
        {"mac", outputWith(7, "MAC: "), Fact::MacAddress, ""},
        {"mac", outputWith(7, "MAC"), Fact::MacAddress, ""},
        {"mac", outputWith(6, "MAC: 5c:cf:7f:12:34:56"), Fact::MacAddress, ""},
        {"chipid", outputWith(7, "Chip ID: 0x00c0ffee"), Fact::ChipId, "0x00c0ffee"},
        {"chipid", outputWith(3, "A fatal error occurred: Failed to connect"), Fact::ChipId, ""},
        {"flashsize", outputWith(9, "Detected flash size: 4MB"), Fact::FlashSize, "4"},
        {"flashsize", outputWith(9, "Detected flash size: 16MB"), Fact::FlashSize, "16"},
        {"flashsize", outputWith(9, "Detected flash size: 4"), Fact::FlashSize, "4"},
        {"flashsize", outputWith(9, "Detected flash size: "), Fact::FlashSize, ""},
        {"flashsize", outputWith(8, "Detected flash size: 4MB"), Fact::FlashSize, ""},
        {"flash", outputWith(9, "Detected flash size: 4MB"), std::nullopt, ""},
        {"erase", outputWith(7, "MAC: 5c:cf:7f:12:34:56"), std::nullopt, ""},
        {"", outputWith(7, "MAC: 5c:cf:7f:12:34:56"), std::nullopt, ""},
    };
    for (const DetectionCase& c : cases) {
        SCOPED_TRACE(c.mode.toStdString() + ": " + c.lines.last().toStdString());
        const std::optional<DetectionResult> result = detectionResult(c.mode, c.lines);
        ASSERT_EQ(result.has_value(), c.fact.has_value());
        if (result) {
            EXPECT_EQ(result->fact, *c.fact);
            EXPECT_EQ(result->value, c.value);
        }
    }
}

} // namespace
