/*
 * Feeds chunks of tool output to TerminalText and compares the lines it ends up with to those a
 * terminal would show. Most checks go through screenAfter, which keeps a log text, lets each
 * update replace the log's last line, and cuts the result at its line feeds. Hand-made cases run
 * twice, in the chunks they list and byte by byte, while recorded transcripts run once for each
 * listed chunk size. The terminal carries its state from one chunk to the next, so one object must
 * see all chunks in order and then finish.
 */
#include "console/TerminalText.h"
#include "tests/support/Transcripts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Taken as a chunk size it exceeds the length of a transcript, so the bytes stay in one piece; the
// test names print it as "Whole" instead of the long number.
constexpr std::size_t kWholeText = std::numeric_limits<std::size_t>::max();

// A text with n line feeds gives n + 1 lines, because the list starts with one empty line: "a\n"
// gives "a" and "", and an empty text gives one empty line. A carriage return would stay in its
// line, where a comparison shows it.
Lines splitAtLineFeeds(const std::string& text) {
    Lines lines(1);
    for (const char character : text) {
        if (character == '\n')
            lines.emplace_back();
        else
            lines.back() += character;
    }
    return lines;
}

// The lines a log shows after the chunks and the end of the output, when each update replaces its last line.
Lines screenAfter(const std::vector<std::string>& chunks, std::size_t lineWidth = TerminalText::kDefaultLineWidth) {
    // One terminal takes all chunks, since an escape sequence or a character may be left half read
    // at a chunk's end, and the cursor has to stay where it was.
    TerminalText terminal(lineWidth);
    std::string log;
    const auto apply = [&log](const TerminalUpdate& update) {
        // Without a line feed the whole log is the last line and the start is 0; in "one\ntw" the
        // line feed is at 3, so the last line starts at 4.
        const std::size_t lastLineStart = log.rfind('\n') == std::string::npos ? 0 : log.rfind('\n') + 1;
        log.replace(lastLineStart, std::string::npos, textReplacingLastLine(update));
    };
    for (const std::string& chunk : chunks)
        apply(terminal.feed(chunk));
    // Only the end decides what is still open: "ab\xe2\x82" gets a replacement character for its
    // cut character, and "ab\x1b[" stays "ab".
    apply(terminal.finish());
    return splitAtLineFeeds(log);
}

// An update carries whole lines, not only what the last chunk added, so a caller can redraw its
// last line from it without keeping the earlier part.
TEST(TerminalTextTest, FeedReportsTheLinesItEndedAndTheCurrentLine) {
    TerminalText terminal;
    const TerminalUpdate first = terminal.feed("one\ntw");
    EXPECT_EQ(first.finishedLines, Lines{"one"});
    EXPECT_EQ(first.currentLine, "tw");

    // The "o" completes the "tw" of the chunk before. Then "three" is written, the carriage return
    // puts the cursor back on its first column, and "T" overwrites the "t" alone.
    const TerminalUpdate second = terminal.feed("o\nthree\rT");
    EXPECT_EQ(second.finishedLines, Lines{"two"});
    EXPECT_EQ(second.currentLine, "Three");

    // The end does not turn the unfinished line into a finished one; it is reported as the current
    // line once more.
    const TerminalUpdate last = terminal.finish();
    EXPECT_TRUE(last.finishedLines.empty());
    EXPECT_EQ(last.currentLine, "Three");
}

// U+FFFD as UTF-8, the given number of times.
std::string replacements(int count) {
    // How many a case expects follows from how far the bytes form a possible character: e2 82 is a
    // valid beginning and gives one, while 80 cannot follow e0, so e0 80 af gives three.
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "\xef\xbf\xbd";
    return text;
}

struct HandMadeCase {
    // Becomes part of the test's name, so it must be unique within the suite and made of letters,
    // digits and underscores.
    const char* name;
    std::vector<std::string> chunks;
    // An empty last line stands for the cursor's line after a final line feed.
    Lines screen;
    // With 4, "abcdefghij" fills two rows and leaves "ij" on a third. A row that is just full does
    // not wrap yet: in "abcd\rX" the carriage return still finds "abcd" and gives "Xbcd".
    std::size_t lineWidth = TerminalText::kDefaultLineWidth;
};

class HandMadeTest : public testing::TestWithParam<HandMadeCase> {};

TEST_P(HandMadeTest, ShowsWhatATerminalShows) {
    const HandMadeCase& c = GetParam();
    EXPECT_EQ(screenAfter(c.chunks, c.lineWidth), c.screen);
}

// Cutting after each byte splits every escape sequence, multi-byte character and CR LF pair at all
// its inner places, whatever chunks the case lists; the screen must not change.
TEST_P(HandMadeTest, ShowsTheSameFedByteByByte) {
    const HandMadeCase& c = GetParam();
    std::string bytes;
    for (const std::string& chunk : c.chunks)
        bytes += chunk;
    EXPECT_EQ(screenAfter(cutIntoChunks(bytes, 1), c.lineWidth), c.screen);
}

// Separate literals where a hex escape is followed by a character that would extend it.
INSTANTIATE_TEST_SUITE_P(
    TerminalTextTest, HandMadeTest,
    testing::Values(
        HandMadeCase{"CarriageReturnOverwritesWithoutErasing", {"abcdef\rXY"}, {"XYcdef"}},
        HandMadeCase{"CarriageReturnLineFeedEndsOneLine", {"one\r\ntwo\r\n"}, {"one", "two", ""}},
        HandMadeCase{"LineFeedThenCarriageReturnAddsNoEmptyLine", {"one\n\rtwo"}, {"one", "two"}},
        HandMadeCase{"EmptyLinesStay", {"a\n\nb"}, {"a", "", "b"}},
        HandMadeCase{"ChunkBoundariesAddNoLineBreaks", {"a", "b\n", "c", ""}, {"ab", "c"}},
        HandMadeCase{"BackspaceMovesBackWithoutErasing", {"abc\b\bX"}, {"aXc"}},
        HandMadeCase{"BackspaceStopsAtTheLineStart", {"ab\b\b\b\bX"}, {"Xb"}},
        HandMadeCase{"BackspaceStepsOverWholeCharacters", {"a\xc3\xa9\bX \xf0\x9f\x98\x80\bY"}, {"aX Y"}},
        HandMadeCase{"TabAdvancesToTheNextMultipleOfEight", {"a\tb\n12345678\tc"}, {"a       b", "12345678        c"}},
        HandMadeCase{"TabMovesOverTextWithoutErasing", {"abcdefghij\r\tX"}, {"abcdefghXj"}},
        HandMadeCase{"ControlCharactersAreNotDrawn",
                     {"a\x01\x07\x0b\x0c\x7f"
                      "b\xc2\x85"
                      "c"},
                     {"abc"}},
        HandMadeCase{
            "ColourAndEraseSequencesAreDropped", {"\x1b[0;33mWarning:\x1b[0m text\x1b[K\n"}, {"Warning: text", ""}},
        HandMadeCase{"ControlSequenceCutByChunkBoundariesIsDropped", {"a\x1b", "[1", ";36", "mb"}, {"ab"}},
        HandMadeCase{"ShortEscapesAreDropped",
                     {"a\x1b"
                      "7b\x1b(Bc"},
                     {"abc"}},
        HandMadeCase{"UnfinishedEscapeAtTheEndShowsNothing", {"ab\x1b["}, {"ab"}},
        HandMadeCase{"CharacterCutAtChunkBoundaryIsWhole",
                     {"caf\xc3", "\xa9 \xf0\x9f", "\x98", "\x80"},
                     {"caf\xc3\xa9 \xf0\x9f\x98\x80"}},
        HandMadeCase{"InvalidBytesBecomeReplacementCharacters",
                     {"a\xff"
                      "b\xe2\x82"
                      "c"},
                     {"a" + replacements(1) + "b" + replacements(1) + "c"}},
        HandMadeCase{"OverlongSurrogateAndOutOfRangeFormsAreInvalid",
                     {"\xe0\x80\xaf|\xed\xa0\x80|\xf4\x90\x80\x80"},
                     {replacements(3) + "|" + replacements(3) + "|" + replacements(4)}},
        HandMadeCase{
            "IncompleteCharacterAtTheEndBecomesReplacementCharacter", {"ab\xe2\x82"}, {"ab" + replacements(1)}},
        HandMadeCase{"LongLineWrapsAtTheLineWidth", {"abcdefghij"}, {"abcd", "efgh", "ij"}, 4},
        HandMadeCase{"CarriageReturnAfterWrapGoesToTheLastRow", {"abcdef\rX"}, {"abcd", "Xf"}, 4},
        HandMadeCase{"FullLineWrapsOnlyWhenWrittenPast", {"abcd\rX\n"}, {"Xbcd", ""}, 4}),
    [](const testing::TestParamInfo<HandMadeCase>& info) { return std::string(info.param.name); });

// The output of a real esptool release, fed up to the end of a marker (or whole), in chunks of one size.
struct TranscriptCase {
    const char* name;
    const char* file;
    std::string_view feedThrough; // empty: the whole transcript
    // WholeScreen compares every line; Excerpt asks only that the expected lines stand together,
    // in order, somewhere on the screen.
    enum class Match { WholeScreen, Excerpt } match;
    Lines expected;
};

// The marker's first occurrence counts, and it must be there: when find returns npos, adding the
// marker's size wraps around to a small number and a wrong short prefix comes back. The result is
// a view into the bytes passed in and lives no longer than they do.
std::string_view bytesThrough(std::string_view bytes, std::string_view marker) {
    return marker.empty() ? bytes : bytes.substr(0, bytes.find(marker) + marker.size());
}

bool containsRun(const Lines& screen, const Lines& excerpt) {
    return std::search(screen.begin(), screen.end(), excerpt.begin(), excerpt.end()) != screen.end();
}

bool holdsControlCharacter(const std::string& line) {
    return std::any_of(line.begin(), line.end(), [](char character) {
        // Where char is signed, the bytes of a UTF-8 character beyond ASCII are negative and would
        // count as below 0x20 without the cast.
        return static_cast<unsigned char>(character) < 0x20 || character == 0x7F;
    });
}

class TranscriptTest : public testing::TestWithParam<std::tuple<TranscriptCase, std::size_t>> {};

TEST_P(TranscriptTest, ShowsWhatATerminalShowsWhateverTheChunkSize) {
    const auto& [c, chunkSize] = GetParam();
    const std::string bytes = transcript(c.file);
    // bytesThrough needs its marker to be there. An empty marker is found at 0 and passes.
    ASSERT_NE(bytes.find(c.feedThrough), std::string::npos);
    const Lines screen = screenAfter(cutIntoChunks(bytesThrough(bytes, c.feedThrough), chunkSize));

    if (c.match == TranscriptCase::Match::WholeScreen)
        EXPECT_EQ(screen, c.expected);
    else
        EXPECT_TRUE(containsRun(screen, c.expected)) << testing::PrintToString(screen);
    // Looks at the whole screen in Excerpt cases too, so a control character left in a line
    // outside the excerpt fails the test.
    EXPECT_THAT(screen, testing::Not(testing::Contains(testing::Truly(holdsControlCharacter))));
}

// Must stand before kTranscripts, which adds lines to it: objects at namespace scope in one file
// are initialized in the order they are defined.
const Lines kBanner21 = {"esptool.py v2.1", "Connecting...",     "Detecting chip type... ESP8266",
                         "Chip is ESP8266", "Uploading stub...", "Running stub...",
                         "Stub running..."};

Lines operator+(Lines first, const Lines& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

const TranscriptCase kTranscripts[] = {
    // Every update moves back over the one before with backspaces: one line counts up.
    {"ReadFlash21WhileRunning", "v2.1/read_flash.out", "2097152 (50 %)", TranscriptCase::Match::WholeScreen,
     kBanner21 + Lines{"2097152 (50 %)"}},
    // esptool prints the last update a second time, after its read loop.
    {"ReadFlash21", "v2.1/read_flash.out", "", TranscriptCase::Match::WholeScreen,
     kBanner21 + Lines{"4194304 (100 %)", "4194304 (100 %)",
                       "Read 4194304 bytes at 0x0 in 25.4 seconds (1321.0 kbit/s)...", "Hard resetting...", ""}},
    // Each update starts with a carriage return: one line counts up, until "Wrote ..." overwrites it.
    {"WriteFlash21WhileRunning", "v2.1/write_flash.out", "(100 %)", TranscriptCase::Match::WholeScreen,
     kBanner21 + Lines{"Configuring flash size...", "Compressed 307200 bytes to 307301...",
                       "Writing at 0x00048000... (100 %)"}},
    {"WriteFlash21", "v2.1/write_flash.out", "", TranscriptCase::Match::WholeScreen,
     kBanner21 + Lines{"Configuring flash size...", "Compressed 307200 bytes to 307301...",
                       "Wrote 307200 bytes (307301 compressed) at 0x00000000 in 0.0 seconds (effective 114015.6 "
                       "kbit/s)...",
                       "Hash of data verified.", "", "Leaving...", "Hard resetting...", ""}},
    // Each update is CR, text, LF: one line per update, no empty line between them.
    {"WriteFlash5",
     "v5.3.1/write_flash.out",
     "",
     TranscriptCase::Match::Excerpt,
     {"Note: Cannot compress file 'firmware.bin' more than the original size, will flash uncompressed. "
      "Compressed size 307301 bytes >= uncompressed 307200 bytes.",
      "Writing at 0x00000000 [                              ]   0.0% 0/307200 bytes... ",
      "Writing at 0x00004000 [>                             ]   5.3% 16384/307200 bytes... ",
      "Writing at 0x00008000 [==>                           ]  10.7% 32768/307200 bytes... ",
      "Writing at 0x0000c000 [===>                          ]  16.0% 49152/307200 bytes... ",
      "Writing at 0x00010000 [=====>                        ]  21.3% 65536/307200 bytes... ",
      "Writing at 0x00014000 [=======>                      ]  26.7% 81920/307200 bytes... ",
      "Writing at 0x00018000 [========>                     ]  32.0% 98304/307200 bytes... ",
      "Writing at 0x0001c000 [==========>                   ]  37.3% 114688/307200 bytes... ",
      "Writing at 0x00020000 [===========>                  ]  42.7% 131072/307200 bytes... ",
      "Writing at 0x00024000 [=============>                ]  48.0% 147456/307200 bytes... ",
      "Writing at 0x00028000 [===============>              ]  53.3% 163840/307200 bytes... ",
      "Writing at 0x0002c000 [================>             ]  58.7% 180224/307200 bytes... ",
      "Writing at 0x00030000 [==================>           ]  64.0% 196608/307200 bytes... ",
      "Writing at 0x00034000 [===================>          ]  69.3% 212992/307200 bytes... ",
      "Writing at 0x00038000 [=====================>        ]  74.7% 229376/307200 bytes... ",
      "Writing at 0x0003c000 [=======================>      ]  80.0% 245760/307200 bytes... ",
      "Writing at 0x00040000 [========================>     ]  85.3% 262144/307200 bytes... ",
      "Writing at 0x00044000 [==========================>   ]  90.7% 278528/307200 bytes... ",
      "Writing at 0x00048000 [===========================>  ]  96.0% 294912/307200 bytes... ",
      "Writing at 0x0004b000 [==============================] 100.0% 307200/307200 bytes... ",
      "Wrote 307200 bytes at 0x00000000 in 0.2 seconds (12736.2 kbit/s)."}},
    // Coloured, with ESC [ K after each carriage return and no line feed until 100 %: one line counts up.
    // Cursor-up and line-erase sequences are dropped too, so the lines they would erase stay.
    {"WriteFlash5ForATerminal",
     "v5.3.1-TERM-xterm/write_flash.out",
     "",
     TranscriptCase::Match::Excerpt,
     {"Note: Cannot compress file 'firmware.bin' more than the original size, will flash uncompressed. "
      "Compressed size 307301 bytes >= uncompressed 307200 bytes.",
      "Writing at 0x0004b000 [==============================] 100.0% 307200/307200 bytes... ",
      "Wrote 307200 bytes at 0x00000000 in 0.2 seconds (12308.6 kbit/s)."}},
    {"WriteFlash5ForATerminalFirstLine",
     "v5.3.1-TERM-xterm/write_flash.out",
     "instead.\n",
     TranscriptCase::Match::WholeScreen,
     {"Warning: Deprecated: Option '--flash_mode' is deprecated. Use '--flash-mode' instead.", ""}},
};

// Seven transcripts times seven chunk sizes make 49 tests. Sizes 1, 2, 3 and 7 cut sequences and
// characters at many different places, while 4095 and 4096 give long chunks whose boundaries drift
// apart by one byte per chunk.
INSTANTIATE_TEST_SUITE_P(TerminalTextTest, TranscriptTest,
                         testing::Combine(testing::ValuesIn(kTranscripts),
                                          testing::Values(std::size_t{1}, std::size_t{2}, std::size_t{3},
                                                          std::size_t{7}, std::size_t{4095}, std::size_t{4096},
                                                          kWholeText)),
                         [](const testing::TestParamInfo<std::tuple<TranscriptCase, std::size_t>>& info) {
                             // The size in the name keeps the names of one transcript's tests
                             // apart, as in ReadFlash21_7 and ReadFlash21_Whole.
                             const std::size_t chunkSize = std::get<1>(info.param);
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    (chunkSize == kWholeText ? "Whole" : std::to_string(chunkSize));
                         });

} // namespace
