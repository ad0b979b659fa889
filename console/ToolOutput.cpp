#include "console/ToolOutput.h"

#include "console/LineBreaks.h"

#include <QLatin1String>

#include <algorithm>

namespace {
using Fact = DetectionResult::Fact;

// Where esptool 2.x prints each value: the line, counted from 0, and the caption before the value. The key is
// the caption without its blank, which later releases follow with any run of blanks.
struct ValueLine {
    qsizetype number;
    QLatin1String caption;
    QLatin1String key;
};
constexpr std::array<ValueLine, 3> kValueLines = {{
    {7, QLatin1String("MAC: "), QLatin1String("MAC:")},
    {9, QLatin1String("Detected flash size: "), QLatin1String("Detected flash size:")},
    {7, QLatin1String("Chip ID: "), QLatin1String("Chip ID:")},
}};
constexpr QLatin1String kSizeUnit("MB");
// Longer lines hold no value; only their start is kept while they are open.
constexpr qsizetype kLongestValueLine = 1024;

const ValueLine& valueLineOf(Fact fact) {
    return kValueLines[static_cast<size_t>(fact)];
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// The percentage whose '%' stands at `percent`: digits, an optional fraction, optional blanks. The digits
// must follow something in the same chunk, so that a number cut by the chunk boundary is not misread.
std::optional<int> percentageEndingAt(const QByteArray& text, qsizetype percent) {
    qsizetype at = percent;
    while (at > 0 && isBlank(text[at - 1]))
        --at;
    qsizetype digitsEnd = at;
    while (at > 0 && isDigit(text[at - 1]))
        --at;
    if (at > 0 && text[at - 1] == '.' && at < digitsEnd) {
        digitsEnd = at - 1;
        at = digitsEnd;
        while (at > 0 && isDigit(text[at - 1]))
            --at;
    }
    if (at == 0 || at == digitsEnd)
        return std::nullopt;
    const int value = text.mid(at, digitsEnd - at).toInt();
    if (value > 100)
        return std::nullopt;
    return value;
}

// The value after the caption on the line where 2.x prints it, when that line has the caption.
std::optional<QByteArray> valueAtPosition(const QByteArrayList& lines, const ValueLine& line) {
    if (line.number >= lines.size() || !lines.at(line.number).startsWith(line.caption))
        return std::nullopt;
    return lines.at(line.number).mid(line.caption.size());
}

QByteArray valueAfterKey(const QByteArray& keyedLine, const ValueLine& line) {
    if (keyedLine.isEmpty())
        return QByteArray();
    return keyedLine.mid(line.key.size()).trimmed();
}

// The size number without its unit: positionally, the value less its last two characters; found by key,
// the number before "MB".
QByteArray flashSizeNumber(QByteArray value, bool byPosition) {
    if (byPosition ? value.size() >= kSizeUnit.size() : value.endsWith(kSizeUnit))
        value.chop(kSizeUnit.size());
    return value;
}

QByteArray valueOf(Fact fact, const QByteArrayList& lines, const KeyedLines& keyed) {
    const ValueLine& line = valueLineOf(fact);
    const std::optional<QByteArray> positional = valueAtPosition(lines, line);
    const QByteArray value = positional ? *positional : valueAfterKey(keyed.lastLineFor(fact), line);
    return fact == Fact::FlashSize ? flashSizeNumber(value, positional.has_value()) : value;
}
} // namespace

std::optional<int> progressOfChunk(const QByteArray& text) {
    for (qsizetype percent = text.lastIndexOf('%'); percent >= 0; percent = text.lastIndexOf('%', percent - 1)) {
        if (const std::optional<int> value = percentageEndingAt(text, percent))
            return value;
        if (percent == 0)
            break;
    }
    return std::nullopt;
}

QByteArrayList cutIntoLines(const QByteArray& text) {
    QByteArrayList lines;
    for (const std::string_view line : cutAtLineBreaks({text.constData(), static_cast<std::size_t>(text.size())}))
        lines.append(QByteArray(line.data(), static_cast<qsizetype>(line.size())));
    return lines;
}

// CR LF ends a line and then an empty one here, which holds no key: only lines with text matter.
void KeyedLines::add(const QByteArray& chunk) {
    const char* at = chunk.cbegin();
    for (;;) {
        const char* lineEnd = std::find_if(at, chunk.cend(), [](char c) { return c == '\r' || c == '\n'; });
        openLine_.append(at, std::min<qsizetype>(lineEnd - at, kLongestValueLine - openLine_.size()));
        if (lineEnd == chunk.cend())
            return;
        endLine();
        at = lineEnd + 1;
    }
}

void KeyedLines::finish() {
    endLine();
}

const QByteArray& KeyedLines::lastLineFor(DetectionResult::Fact fact) const {
    return lastLines_[static_cast<size_t>(fact)];
}

void KeyedLines::endLine() {
    for (size_t index = 0; index < kValueLines.size(); ++index) {
        if (openLine_.startsWith(kValueLines[index].key))
            lastLines_[index] = openLine_;
    }
    openLine_.clear();
}

std::optional<DetectionResult> detectionResult(const QByteArray& mode, const QByteArrayList& lines,
                                               const KeyedLines& keyed) {
    const std::optional<Fact> fact = mode == "mac"         ? std::optional(Fact::MacAddress)
                                     : mode == "flashsize" ? std::optional(Fact::FlashSize)
                                     : mode == "chipid"    ? std::optional(Fact::ChipId)
                                                           : std::nullopt;
    if (!fact)
        return std::nullopt;
    return DetectionResult{*fact, valueOf(*fact, lines, keyed)};
}
