#include "console/TerminalText.h"

#include <algorithm>
#include <utility>

namespace {
constexpr char32_t kReplacementCharacter = 0xFFFD;
constexpr char32_t kEscape = 0x1B;
constexpr std::size_t kTabWidth = 8;

// How many continuation bytes follow a lead byte; -1 for a byte that cannot start a character.
int continuationBytesAfter(unsigned char byte) {
    if (byte < 0x80)
        return 0;
    if (byte >= 0xC2 && byte <= 0xDF)
        return 1;
    if (byte >= 0xE0 && byte <= 0xEF)
        return 2;
    if (byte >= 0xF0 && byte <= 0xF4)
        return 3;
    return -1;
}

bool isControlCharacter(char32_t character) {
    return character < 0x20 || (character >= 0x7F && character < 0xA0);
}

// The characters that keep an escape sequence going; any other character ends it and goes with it. After
// ESC only intermediates (blank to "/") continue; after ESC [ the parameters ("0" to "?") continue too.
bool continuesEscape(char32_t character, bool controlSequence) {
    return character >= 0x20 && character <= (controlSequence ? 0x3F : 0x2F);
}

void appendUtf8(char32_t codePoint, std::string& text) {
    if (codePoint < 0x80) {
        text += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        text += static_cast<char>(0xC0 | (codePoint >> 6));
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        text += static_cast<char>(0xE0 | (codePoint >> 12));
        text += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (codePoint >> 18));
        text += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

std::string toUtf8(const std::u32string& codePoints) {
    std::string text;
    text.reserve(codePoints.size());
    for (const char32_t codePoint : codePoints)
        appendUtf8(codePoint, text);
    return text;
}
} // namespace

void Utf8Decoder::decode(std::string_view bytes, std::u32string& codePoints) {
    for (const char character : bytes) {
        const auto byte = static_cast<unsigned char>(character);
        if (continuationBytesNeeded_ == 0) {
            startSequence(byte, codePoints);
        } else if (byte < lowestNext_ || byte > highestNext_) {
            // The sequence breaks off: what came of it is one invalid character, and this byte starts afresh.
            continuationBytesNeeded_ = 0;
            codePoints += kReplacementCharacter;
            startSequence(byte, codePoints);
        } else {
            codePoint_ = (codePoint_ << 6) | (byte & 0x3F);
            lowestNext_ = 0x80;
            highestNext_ = 0xBF;
            if (--continuationBytesNeeded_ == 0)
                codePoints += codePoint_;
        }
    }
}

void Utf8Decoder::finish(std::u32string& codePoints) {
    if (continuationBytesNeeded_ == 0)
        return;
    continuationBytesNeeded_ = 0;
    codePoints += kReplacementCharacter;
}

void Utf8Decoder::startSequence(unsigned char byte, std::u32string& codePoints) {
    const int continuationBytes = continuationBytesAfter(byte);
    if (continuationBytes < 0) {
        codePoints += kReplacementCharacter;
    } else if (continuationBytes == 0) {
        codePoints += byte;
    } else {
        continuationBytesNeeded_ = continuationBytes;
        codePoint_ = byte & (0x3F >> continuationBytes);
        // Overlong forms, surrogates and values past U+10FFFF show in the second byte.
        lowestNext_ = byte == 0xE0 ? 0xA0 : byte == 0xF0 ? 0x90 : 0x80;
        highestNext_ = byte == 0xED ? 0x9F : byte == 0xF4 ? 0x8F : 0xBF;
    }
}

TerminalText::TerminalText(std::size_t lineWidth) : lineWidth_(lineWidth) {}

TerminalUpdate TerminalText::feed(std::string_view bytes) {
    decoded_.clear();
    decoder_.decode(bytes, decoded_);
    return show(decoded_);
}

TerminalUpdate TerminalText::finish() {
    decoded_.clear();
    decoder_.finish(decoded_);
    return show(decoded_);
}

TerminalUpdate TerminalText::show(const std::u32string& codePoints) {
    for (const char32_t character : codePoints)
        interpret(character);
    return {std::exchange(finishedLines_, {}), toUtf8(line_)};
}

void TerminalText::interpret(char32_t character) {
    if (escape_ != Escape::None) {
        continueEscape(character);
        return;
    }
    switch (character) {
    case U'\n':
        endLine();
        break;
    case U'\r':
        column_ = 0;
        break;
    case U'\b':
        if (column_ > 0)
            --column_;
        break;
    case U'\t':
        // A tab moves over what is there without erasing it, and stops at the right margin.
        column_ = std::min((column_ / kTabWidth + 1) * kTabWidth, lineWidth_);
        break;
    case kEscape:
        escape_ = Escape::Started;
        break;
    default:
        if (!isControlCharacter(character))
            write(character);
    }
}

void TerminalText::continueEscape(char32_t character) {
    if (escape_ == Escape::Started && character == U'[')
        escape_ = Escape::ControlSequence;
    else if (!continuesEscape(character, escape_ == Escape::ControlSequence))
        escape_ = Escape::None;
}

void TerminalText::write(char32_t character) {
    // As on a terminal, the line wraps only when a character is written past the margin, so a carriage
    // return after a full line still overwrites that line.
    if (column_ >= lineWidth_)
        endLine();
    if (column_ < line_.size()) {
        line_[column_] = character;
    } else {
        line_.resize(column_, U' '); // the blanks a tab left
        line_ += character;
    }
    ++column_;
}

void TerminalText::endLine() {
    finishedLines_.push_back(toUtf8(line_));
    line_.clear();
    column_ = 0;
}

std::string textReplacingLastLine(const TerminalUpdate& update) {
    std::string text;
    for (const std::string& line : update.finishedLines)
        text += line + '\n';
    return text + update.currentLine;
}
