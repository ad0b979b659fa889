#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Turns UTF-8 bytes into code points, whatever chunks they arrive in: a sequence cut at the end of one chunk
// is completed by the next. Invalid bytes become U+FFFD, one for each maximal invalid sequence.
class Utf8Decoder {
public:
    void decode(std::string_view bytes, std::u32string& codePoints);
    // The input has ended: an incomplete sequence becomes U+FFFD.
    void finish(std::u32string& codePoints);

private:
    void startSequence(unsigned char byte, std::u32string& codePoints);

    char32_t codePoint_ = 0;
    int continuationBytesNeeded_ = 0;
    // The range the next continuation byte must fall in; narrower after some lead bytes.
    unsigned char lowestNext_ = 0x80;
    unsigned char highestNext_ = 0xBF;
};

// What one feed changed on the screen.
struct TerminalUpdate {
    // Lines ended by this feed, oldest first. The first one is the line that was current before the feed.
    std::vector<std::string> finishedLines;
    // The line being written, as it stands now; empty right after a line feed.
    std::string currentLine;
};

// What a terminal shows for the flashing tool's output, chunk by chunk, as UTF-8 lines. A carriage return goes
// back to the start of the line and a backspace back one column, and later text overwrites what is there; a
// line feed (or CR LF) ends the line; a tab advances to the next multiple of 8. Other control characters are
// not shown, nor are escape sequences (ESC [ parameters intermediates final, ESC intermediates final). A column
// holds one code point. Lines wrap at a fixed width, as on a terminal that wide; real output stays far below
// the default, and the wrap keeps the current line short when a tool floods without line breaks.
//
// Cost: a feed takes time in proportion to the chunk's size plus the line width, never to what came before.
class TerminalText {
public:
    static constexpr std::size_t kDefaultLineWidth = 1024;

    explicit TerminalText(std::size_t lineWidth = kDefaultLineWidth);

    TerminalUpdate feed(std::string_view bytes);
    // The output has ended: an incomplete UTF-8 sequence becomes U+FFFD. The current line stays unfinished,
    // the last line on the screen.
    TerminalUpdate finish();

private:
    enum class Escape { None, Started, ControlSequence };

    TerminalUpdate show(const std::u32string& codePoints);
    void interpret(char32_t character);
    void continueEscape(char32_t character);
    void write(char32_t character);
    void endLine();

    std::size_t lineWidth_;
    Utf8Decoder decoder_;
    std::u32string decoded_; // the code points of the feed under way; kept for its capacity
    Escape escape_ = Escape::None;
    std::u32string line_;
    std::size_t column_ = 0;
    std::vector<std::string> finishedLines_; // ended by the feed under way
};

// The text that takes the place of the log's last line after an update: the finished lines and the current
// line, joined by LF. A log whose last line always holds the current line then shows what the terminal shows.
std::string textReplacingLastLine(const TerminalUpdate& update);
