#include "console/ToolOutput.h"

#include <algorithm>

namespace {
bool isDecimal(const QByteArray& text) {
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The line without its caption prefix; a missing or short line gives an empty value.
QByteArray valueAfterPrefix(const QByteArrayList& lines, qsizetype lineNumber, qsizetype prefixLength) {
    if (lineNumber >= lines.size())
        return QByteArray();
    return lines.at(lineNumber).mid(prefixLength);
}

// The size number without its unit, "MB".
QByteArray flashSizeValue(const QByteArrayList& lines) {
    QByteArray value = valueAfterPrefix(lines, 9, 21);
    if (value.size() >= 2)
        value.chop(2);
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
        return DetectionResult{Fact::MacAddress, valueAfterPrefix(lines, 7, 5)};
    if (mode == "flashsize")
        return DetectionResult{Fact::FlashSize, flashSizeValue(lines)};
    if (mode == "chipid")
        return DetectionResult{Fact::ChipId, valueAfterPrefix(lines, 7, 9)};
    return std::nullopt;
}
