/*
 * Checks how a tool's output is read for progress, for lines and for the value a detection run
 * prints, mostly by cutting the same bytes into chunks of different sizes. For recorded
 * transcripts the expected percentages are not listed but computed: progressOfChunk reads the
 * output sign by sign, and a ProgressReader, which remembers what a chunk boundary cut, must
 * report the same ones. That comparison is worth as much as the table that pins progressOfChunk
 * itself. Detection goes through valueOf, which hands detectedValue both the lines cut from the
 * whole output and the keyed lines gathered chunk by chunk.
 */
#include "console/ToolOutput.h"
#include "tests/support/Transcripts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

struct ProgressCase {
    QByteArray text;
    // A fraction is dropped, so 26.7% gives 26. No percentage is nullopt and not 0, since 0 is a
    // report of its own.
    std::optional<int> progress;
};

// Later reports in a chunk replace earlier ones: "read (12 %) then (99 %)" gives 99. A number
// above 100, such as 150, is no percentage.
TEST(ToolOutputTest, ProgressIsTheLastPercentageOfTheChunk) {
    const std::vector<ProgressCase> cases = {
        {"\rWriting at 0x00004000... (7 %)", 7},
        {"(45 %)", 45},
        {"(100 %)", 100},
        {"262144 (45 %)\b\b\b\b", 45},
        {"read (12 %) then (99 %)", 99},
        {"Writing at 0x00000000... (5 %)\nWriting at 0x00003ff9... (10 %)\n", 10},
        {"\rWriting at 0x00014000 [=======>        ]  26.7% 81920/307200 bytes... \n", 26},
        {"\rWriting at 0x0004b000 [==============================] 100.0% 307200/307200 bytes... \n", 100},
        {"(4%)", 4},
        {"no percentage 45", std::nullopt},
        {"(ab %)", std::nullopt},
        {"%", std::nullopt},
        {"150 %", std::nullopt},
        {"", std::nullopt},
        // The tail of a percentage cut by the chunk boundary is not read as a smaller one.
        {"00 %)\rWriting at", std::nullopt},
        {"5 %)\b\b\b\b 8192 (0 %)", 0},
        {".7% 81920/307200 bytes", std::nullopt},
        {"6.7% 81920/307200 bytes", std::nullopt},
    };
    for (const ProgressCase& c : cases)
        EXPECT_EQ(progressOfChunk(c.text), c.progress) << c.text.toStdString();
}

// The bar's positions through a run of a real release's output, as the runner hands it over.
std::vector<int> barPositions(const std::string& output, size_t chunkSize) {
    ProgressReader reader;
    std::vector<int> positions;
    for (const std::string& chunk : cutIntoChunks(output, chunkSize)) {
        // A chunk that completes no percentage adds nothing, and one that completes several adds
        // only the last, so the list's length depends on the chunk size.
        if (const std::optional<int> progress = reader.add(QByteArray::fromStdString(chunk)))
            positions.push_back(*progress);
    }
    return positions;
}

// What each percent sign of the output completes, read from what lies between it and the sign before it.
std::vector<std::optional<int>> percentagesBySign(const std::string& output) {
    // A sign without a percentage keeps its place as nullopt, so that index n is always the
    // output's sign number n, counted from 0.
    std::vector<std::optional<int>> percentages;
    size_t start = 0;
    for (size_t sign = output.find('%'); sign != std::string::npos; sign = output.find('%', start)) {
        // Each piece runs from just after one sign through the next: "a 5% b 7%" is read as "a 5%"
        // and " b 7%".
        percentages.push_back(progressOfChunk(QByteArray::fromStdString(output.substr(start, sign + 1 - start))));
        start = sign + 1;
    }
    return percentages;
}

// The last percentage of the signs numbered `from` to `to`, as a chunk holding them reports it.
std::optional<int> lastPercentage(const std::vector<std::optional<int>>& bySign, size_t from, size_t to) {
    // `to` itself is not included, and equal bounds give nullopt. Counting down with sign - 1
    // keeps the unsigned index from passing below 0. For 5, none, 10 with bounds 0 and 2 it skips
    // the none and returns 5.
    for (size_t sign = to; sign > from; --sign) {
        if (bySign[sign - 1])
            return bySign[sign - 1];
    }
    return std::nullopt;
}

// What a reader fed single bytes should report, as one byte completes at most one sign.
std::vector<int> present(const std::vector<std::optional<int>>& values) {
    std::vector<int> kept;
    for (const std::optional<int>& value : values) {
        if (value)
            kept.push_back(*value);
    }
    return kept;
}

TEST(ToolOutputTest, ProgressOfEveryReleaseRisesChunkByChunkToOneHundred) {
    for (const std::string& release : kReleases) {
        for (const char* command : {"write_flash", "read_flash"}) {
            for (const size_t chunkSize : {4096, 1000, 333, 64, 7, 2}) {
                SCOPED_TRACE(release + " " + command + " in chunks of " + std::to_string(chunkSize));
                const std::vector<int> positions =
                    barPositions(transcript(release + "/" + command + ".out"), chunkSize);
                ASSERT_FALSE(positions.empty());
                // Equal neighbours pass, as two chunks may report the same percentage.
                EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end())) << testing::PrintToString(positions);
                EXPECT_EQ(positions.back(), 100);
                const auto intermediate = [](int p) { return p > 0 && p < 100; };
                // A 64-byte chunk holds at most two whole reports of 31 bytes such as "\rWriting
                // at 0x00004000... (7 %)", so values between 0 and 100 must come through; larger
                // chunks may swallow many reports and give only the last.
                if (chunkSize == 64) {
                    EXPECT_GE(std::count_if(positions.begin(), positions.end(), intermediate), 3)
                        << "no intermediate values";
                }
            }
        }
    }
}

// A percentage cut by a chunk boundary, through a wrapper or a slow pipe, is read whole in the next chunk.
TEST(ToolOutputTest, ProgressIsReadWholeWhereverTheChunkBoundariesFall) {
    for (const std::string& release : kReleases) {
        for (const char* command : {"write_flash", "read_flash"}) {
            SCOPED_TRACE(release + " " + command);
            const std::string output = transcript(release + "/" + command + ".out");
            const std::vector<std::optional<int>> bySign = percentagesBySign(output);
            // Two empty lists would compare equal and prove nothing.
            ASSERT_FALSE(present(bySign).empty());

            EXPECT_EQ(barPositions(output, 1), present(bySign)) << "handed over one byte at a time";
            if (std::string(command) == "read_flash")
                continue; // a long output; one byte at a time has crossed each of its boundaries
            for (size_t cut = 1; cut < output.size(); ++cut) {
                // Splits the signs between the two chunks. A percentage belongs to the chunk that
                // brings its sign: cut inside "(45 %)" after the 4, the first chunk must not
                // report it and the second must give 45.
                const size_t signsBefore = static_cast<size_t>(std::count(output.begin(), output.begin() + cut, '%'));
                ProgressReader reader;
                EXPECT_EQ(reader.add(QByteArray::fromStdString(output.substr(0, cut))),
                          lastPercentage(bySign, 0, signsBefore));
                EXPECT_EQ(reader.add(QByteArray::fromStdString(output.substr(cut))),
                          lastPercentage(bySign, signsBefore, bySign.size()))
                    << "cut at byte " << cut << ": " << testing::PrintToString(output.substr(cut < 3 ? 0 : cut - 3, 6));
            }
        }
    }
}

struct LinesCase {
    QByteArray text;
    QByteArrayList lines;
};

// CR LF is one break, a CR or LF alone is one too, and LF CR is two: "a\n\rb" has an empty line
// between, which the terminal view does not show. A break at the very end starts no further line,
// so "a\n" is one line and "\n" is one empty line.
TEST(ToolOutputTest, LinesAreCutAtEveryLineBreak) {
    // The case with a zero byte gives its length, as QByteArray would otherwise end the text at
    // that byte.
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
    for (const LinesCase& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(cutIntoLines(c.text), c.lines);
        // A run's output cuts the same lines wherever its chunks end, a CR LF split between two included.
        for (const size_t chunkSize : {size_t(1), size_t(2), size_t(3)}) {
            RunOutput output;
            for (const std::string& chunk : cutIntoChunks(c.text.toStdString(), chunkSize))
                output.add(QByteArray::fromStdString(chunk));
            // Ends the last line when no break did, like the "c" of "a\rb\nc"; it has to come
            // before lines() is compared.
            output.finish();
            EXPECT_EQ(output.lines(), c.lines) << "in chunks of " << chunkSize;
        }
    }
}

// What the end of a run in `mode` reads from `output`, handed over in chunks of `chunkSize`.
QByteArray valueOf(RunMode mode, const QByteArray& output, size_t chunkSize = 4096) {
    KeyedLines keyed;
    for (const std::string& chunk : cutIntoChunks(output.toStdString(), chunkSize))
        keyed.add(QByteArray::fromStdString(chunk));
    keyed.finish();
    // Modes other than the detection ones have a null step, so `mode` must be MacAddress,
    // FlashSize or ChipId.
    return detectedValue(*detectionStepOf(mode), cutIntoLines(output), keyed);
}

// Output with `line` at `number`, every line before it a filler.
QByteArray outputWith(int number, const QByteArray& line) {
    // `number` counts from 0: with 7, seven fillers come first and the line is the eighth.
    QByteArray output;
    for (int filler = 0; filler < number; ++filler)
        output += "filler\n";
    return output + line + "\n";
}

TEST(ToolOutputTest, EveryReleaseGivesTheSameChipValues) {
    struct Step {
        const char* command;
        RunMode mode;
        QByteArray value;
    };
    const std::vector<Step> steps = {
        {"read_mac", RunMode::MacAddress, "18:fe:34:db:c0:7e"},
        {"flash_id", RunMode::FlashSize, "4"},
        {"chip_id", RunMode::ChipId, "0x00dbc07e"},
    };
    for (const std::string& release : kReleases) {
        for (const Step& step : steps) {
            const QByteArray output = QByteArray::fromStdString(transcript(release + "/" + step.command + ".out"));
            for (const size_t chunkSize : {4096, 7, 1}) {
                SCOPED_TRACE(release + " " + step.command + " in chunks of " + std::to_string(chunkSize));
                EXPECT_EQ(valueOf(step.mode, output, chunkSize), step.value);
            }
        }
    }
}

struct DetectionCase {
    const char* name;
    RunMode mode;
    QByteArray output;
    QByteArray value;
};

// A caption at its usual place settles the value, even an empty one. The cases put it at index 7
// for the MAC address and the chip ID and at 9 for the size; anywhere else the last line that
// begins with the key counts. A size loses its "MB", while "Unknown" is kept as it is.
TEST(ToolOutputTest, ValuesAreReadByPositionWhenTheCaptionIsThereOtherwiseByKey) {
    const std::vector<DetectionCase> cases = {
        {"mac at its line", RunMode::MacAddress, outputWith(7, "MAC: 5c:cf:7f:12:34:56"), "5c:cf:7f:12:34:56"},
        {"mac at its line, nothing after the caption", RunMode::MacAddress, outputWith(7, "MAC: "), ""},
        {"mac elsewhere", RunMode::MacAddress, outputWith(3, "MAC: 5c:cf:7f:12:34:56"), "5c:cf:7f:12:34:56"},
        {"mac aligned with blanks", RunMode::MacAddress, outputWith(12, "MAC:      5c:cf:7f:12:34:56  "),
         "5c:cf:7f:12:34:56"},
        {"mac: the last keyed line counts", RunMode::MacAddress, outputWith(2, "MAC: aa") + outputWith(12, "MAC: bb"),
         "bb"},
        {"mac key needs the line's start", RunMode::MacAddress, outputWith(2, "Base MAC: aa"), ""},
        {"mac without a colon", RunMode::MacAddress, outputWith(7, "MAC"), ""},
        {"chip id at its line", RunMode::ChipId, outputWith(7, "Chip ID: 0x00c0ffee"), "0x00c0ffee"},
        {"chip id not printed", RunMode::ChipId, outputWith(3, "A fatal error occurred: Failed to connect"), ""},
        {"size at its line", RunMode::FlashSize, outputWith(9, "Detected flash size: 4MB"), "4"},
        {"size at its line, 16MB", RunMode::FlashSize, outputWith(9, "Detected flash size: 16MB"), "16"},
        {"size at its line, one character", RunMode::FlashSize, outputWith(9, "Detected flash size: 4"), "4"},
        {"size at its line, nothing after the caption", RunMode::FlashSize, outputWith(9, "Detected flash size: "), ""},
        {"size elsewhere", RunMode::FlashSize, outputWith(8, "Detected flash size: 16MB"), "16"},
        {"size elsewhere, not in megabytes", RunMode::FlashSize, outputWith(4, "Detected flash size: Unknown"),
         "Unknown"},
        {"value line cut by the end of the output", RunMode::ChipId, "Chip ID: 0x00c0ffee", "0x00c0ffee"},
    };
    for (const DetectionCase& c : cases) {
        // Chunks of 3 cut each key, such as "MAC:", apart.
        for (const size_t chunkSize : {4096, 3}) {
            SCOPED_TRACE(std::string(c.name) + " in chunks of " + std::to_string(chunkSize));
            EXPECT_EQ(valueOf(c.mode, c.output, chunkSize), c.value);
        }
    }
}

TEST(ToolOutputTest, ValuesAreFoundAfterAFloodOfOutput) {
    // One line of 3145728 dots, then 100000 short lines: the MAC line has index 100001, far from
    // its usual place, so only the key can find it.
    const QByteArray flood = QByteArray(3 << 20, '.') + "\n" + QByteArray("x\r\n").repeated(100000);
    EXPECT_EQ(valueOf(RunMode::MacAddress, flood + "MAC: 5c:cf:7f:12:34:56\r\n"), "5c:cf:7f:12:34:56");
}

TEST(ToolOutputTest, OnlyDetectionModesHaveAValueToRead) {
    // Walks the table itself, so a mode added there is checked too and must have no detection step
    // unless it is named here.
    for (const RunModeFacts& facts : kRunModes) {
        const bool detects =
            facts.mode == RunMode::MacAddress || facts.mode == RunMode::FlashSize || facts.mode == RunMode::ChipId;
        EXPECT_EQ(detectionStepOf(facts.mode) != nullptr, detects) << facts.tag.data();
    }
}

} // namespace
