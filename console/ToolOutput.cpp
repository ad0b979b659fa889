#include "console/ToolOutput.h"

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

std::string_view asView(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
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
    for (const std::string& line : cutAtLineBreaks(asView(text)))
        lines.append(QByteArray::fromStdString(line));
    return lines;
}

KeyedLines::KeyedLines() : lines_(kLongestValueLine) {}

void KeyedLines::add(const QByteArray& chunk) {
    lines_.feed(asView(chunk), [this](std::string_view line) { keepIfKeyed(line); });
}

void KeyedLines::finish() {
    lines_.finish([this](std::string_view line) { keepIfKeyed(line); });
}

const QByteArray& KeyedLines::lastLineFor(const DetectionStep& step) const {
    return lastLines_[indexOf(step)];
}

void KeyedLines::keepIfKeyed(std::string_view line) {
    for (const DetectionStep& step : kDetectionSteps) {
        if (line.substr(0, step.key.size()) == std::string_view(step.key.data(), step.key.size()))
            lastLines_[indexOf(step)] = QByteArray(line.data(), static_cast<qsizetype>(line.size()));
    }
}

std::optional<int> RunOutput::add(const QByteArray& chunk) {
    keepStart(chunk);
    keyed_.add(chunk);
    keepEnd(chunk);
    return readsProgress_ ? progress_.add(chunk) : std::nullopt;
}

void RunOutput::finish() {
    lines_ = cutIntoLines(start_);
    keyed_.finish();
}

// Beyond its start the output is not kept, so a tool that floods its output costs no memory here.
void RunOutput::keepStart(const QByteArray& chunk) {
    start_ += chunk.left(std::max<qsizetype>(0, kKeptStartBytes - start_.size()));
}

void RunOutput::keepEnd(const QByteArray& chunk) {
    end_ += chunk.right(kKeptEndBytes);
    if (end_.size() > kKeptEndBytes)
        end_.remove(0, end_.size() - kKeptEndBytes);
}

QByteArray detectedValue(const DetectionStep& step, const QByteArrayList& lines, const KeyedLines& keyed) {
    const std::optional<QByteArray> positional = valueAtPosition(lines, step);
    const QByteArray value = positional ? *positional : valueAfterKey(keyed.lastLineFor(step), step);
    return withoutUnit(value, step, positional.has_value());
}
