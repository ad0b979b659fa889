#pragma once

#include "console/LineBreaks.h"
#include "console/ToolCommands.h"

#include <QByteArray>
#include <QByteArrayList>

#include <array>
#include <optional>

// Reading the flashing tool's output: the progress of one chunk, the lines of a run, and the result a
// detection run reports. Bytes in, bytes out; no window involved.

// The last percentage a chunk carries, rounded down: "(45 %)" as every release before 5 prints it, or 5's
// "45.7%". A number that starts the chunk may be the tail of one cut by the chunk boundary and is not read.
std::optional<int> progressOfChunk(const QByteArray& text);

// The progress of a run's output as it streams in, whatever the chunk boundaries: what follows the last
// percentage of a chunk is carried into the next, so "(4" and "5 %)" in two chunks read 45.
class ProgressReader {
public:
    // The last percentage completed by this chunk; nothing when it completes none.
    std::optional<int> add(const QByteArray& chunk);

private:
    QByteArray carried_; // at most the few characters a percentage and what precedes it take
};

// The text cut at every CR, LF or CR LF; the piece after the last break counts only if it is not empty.
QByteArrayList cutIntoLines(const QByteArray& text);

// The last line that began with each detection step's key ("MAC:", "Detected flash size:", "Chip ID:"), kept
// as the output streams in, whatever its size. Releases after 2.x print more lines before their values, and
// how many depends on the release and the port, so a value is also found by its key.
class KeyedLines {
public:
    KeyedLines();

    void add(const QByteArray& chunk);
    // The line that was still open when the output ended counts too.
    void finish();
    const QByteArray& lastLineFor(const DetectionStep& step) const;

private:
    void keepIfKeyed(std::string_view line);

    LineScanner lines_; // keeps only a line's start: a value line is short
    std::array<QByteArray, kDetectionSteps.size()> lastLines_;
};

// A run's output as it streams in, each chunk taken once: its start, its lines there, its keyed lines, its
// progress, and its end, where a failing tool says why, however much it printed before.
class RunOutput {
public:
    static constexpr qsizetype kKeptStartBytes = 1 << 20; // far more than the lines values are read at by position
    static constexpr qsizetype kKeptEndBytes = 8 * 1024;  // a Python traceback with its message fits several times

    // `readsProgress`: the run reports a percentage, which each chunk is then read for.
    explicit RunOutput(bool readsProgress = false) : readsProgress_(readsProgress) {}

    // The last percentage this chunk completes; nothing when it completes none or the run reports none.
    std::optional<int> add(const QByteArray& chunk);
    // The output has ended: its last line, if still open, counts.
    void finish();

    const QByteArray& start() const { return start_; }
    // The start cut into lines, complete once the output has ended.
    const QByteArrayList& lines() const { return lines_; }
    const KeyedLines& keyed() const { return keyed_; }
    const QByteArray& end() const { return end_; }

private:
    void keepStart(const QByteArray& chunk);
    void keepEnd(const QByteArray& chunk);

    bool readsProgress_;
    QByteArray start_;
    QByteArrayList lines_;
    KeyedLines keyed_;
    ProgressReader progress_;
    QByteArray end_;
};

// The value a detection step's run reports, without its unit; empty when the tool printed none. It is read at
// the line where esptool 2.x prints it when that line has the value's caption, otherwise from the last line
// that begins with the key.
QByteArray detectedValue(const DetectionStep& step, const QByteArrayList& lines, const KeyedLines& keyed);
