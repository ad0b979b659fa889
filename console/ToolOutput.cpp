#include "console/ToolOutput.h"

#include "console/LineBreaks.h"

#include <QLatin1String>

#include <algorithm>

namespace {
// Longer lines hold no value; only their start is kept while they are open.
constexpr qsizetype kLongestValueLine = 1024;
// Enough for a percentage such as " 100.0" and the character before it, which tells that it is whole.
constexpr qsizetype kCarriedProgress = 32;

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
std::optional<QByteArray> valueAtPosition(const QByteArrayList& lines, const DetectionStep& step) {
    if (step.valueLine >= lines.size() || !lines.at(step.valueLine).startsWith(step.caption))
        return std::nullopt;
    return lines.at(step.valueLine).mid(step.caption.size());
}

QByteArray valueAfterKey(const QByteArray& keyedLine, const DetectionStep& step) {
    if (keyedLine.isEmpty())
        return QByteArray();
    return keyedLine.mid(step.key.size()).trimmed();
}

// The value without its unit: positionally, the value less as many characters as the unit has; found by
// key, the value before the unit.
QByteArray withoutUnit(QByteArray value, const DetectionStep& step, bool byPosition) {
    if (byPosition ? value.size() >= step.unit.size() : value.endsWith(step.unit))
        value.chop(step.unit.size());
    return value;
}

size_t indexOf(const DetectionStep& step) {
    return static_cast<size_t>(&step - kDetectionSteps.data());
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

std::optional<int> ProgressReader::add(const QByteArray& chunk) {
    const QByteArray text = carried_ + chunk;
    const qsizetype lastPercent = text.lastIndexOf('%');
    carried_ = text.mid(lastPercent + 1).right(kCarriedProgress);
    // Only a percentage whose sign arrived now is new; the carried part holds none.
    return progressOfChunk(text);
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

const QByteArray& KeyedLines::lastLineFor(const DetectionStep& step) const {
    return lastLines_[indexOf(step)];
}

void KeyedLines::endLine() {
    for (const DetectionStep& step : kDetectionSteps) {
        if (openLine_.startsWith(step.key))
            lastLines_[indexOf(step)] = openLine_;
    }
    openLine_.clear();
}

QByteArray detectedValue(const DetectionStep& step, const QByteArrayList& lines, const KeyedLines& keyed) {
    const std::optional<QByteArray> positional = valueAtPosition(lines, step);
    const QByteArray value = positional ? *positional : valueAfterKey(keyed.lastLineFor(step), step);
    return withoutUnit(value, step, positional.has_value());
}
