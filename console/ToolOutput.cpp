#include "console/ToolOutput.h"

#include <QLatin1String>

#include <algorithm>

namespace {
// Where each detection run's value stands: the line, counted from 0, and the caption before the value.
struct ValueLine {
    qsizetype number;
    QLatin1String prefix;
};
constexpr ValueLine kMacLine{7, QLatin1String("MAC: ")};
constexpr ValueLine kFlashSizeLine{9, QLatin1String("Detected flash size: ")};
constexpr ValueLine kChipIdLine{7, QLatin1String("Chip ID: ")};
constexpr qsizetype kUnitLength = 2; // "MB" after the size number

bool isDecimal(const QByteArray& text) {
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The line without as many characters as its caption has; a missing or short line gives an empty value.
// The caption itself is not checked: the value is read by position.
QByteArray valueAfterPrefix(const QByteArrayList& lines, const ValueLine& line) {
    if (line.number >= lines.size())
        return QByteArray();
    return lines.at(line.number).mid(line.prefix.size());
}

// The size number without its unit, "MB".
QByteArray flashSizeValue(const QByteArrayList& lines) {
    QByteArray value = valueAfterPrefix(lines, kFlashSizeLine);
    if (value.size() >= kUnitLength)
        value.chop(kUnitLength);
    return value;
}
} // namespace

std::optional<int> progressOfChunk(const QByteArray& text) {
    const qsizetype open = text.indexOf('(');
    if (open < 0)
        return std::nullopt;
    const qsizetype nextOpen = text.indexOf('(', open + 1);
    const qsizetype pieceEnd = nextOpen < 0 ? text.size() : nextOpen;
    QByteArray digits = text.mid(open + 1, std::min<qsizetype>(pieceEnd - open - 1, 2));
    while (digits.endsWith(' '))
        digits.chop(1);
    if (digits.startsWith(' '))
        digits.remove(0, 1);
    // Anything but a decimal number is no progress: the bar stays where it is.
    if (!isDecimal(digits))
        return std::nullopt;
    return digits.toInt();
}

QByteArrayList cutIntoLines(const QByteArray& text) {
    QByteArrayList lines;
    qsizetype lineStart = 0;
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (text[at] != '\r' && text[at] != '\n')
            continue;
        lines.append(text.mid(lineStart, at - lineStart));
        if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n')
            ++at;
        lineStart = at + 1;
    }
    if (lineStart < text.size())
        lines.append(text.mid(lineStart));
    return lines;
}

std::optional<DetectionResult> detectionResult(const QByteArray& mode, const QByteArrayList& lines) {
    using Fact = DetectionResult::Fact;
    if (mode == "mac")
        return DetectionResult{Fact::MacAddress, valueAfterPrefix(lines, kMacLine)};
    if (mode == "flashsize")
        return DetectionResult{Fact::FlashSize, flashSizeValue(lines)};
    if (mode == "chipid")
        return DetectionResult{Fact::ChipId, valueAfterPrefix(lines, kChipIdLine)};
    return std::nullopt;
}
