#pragma once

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
    void add(const QByteArray& chunk);
    // The line that was still open when the output ended counts too.
    void finish();
    const QByteArray& lastLineFor(const DetectionStep& step) const;

private:
    void endLine();

    QByteArray openLine_; // its start only: a value line is short
    std::array<QByteArray, kDetectionSteps.size()> lastLines_;
};

// The value a detection step's run reports, without its unit; empty when the tool printed none. It is read at
// the line where esptool 2.x prints it when that line has the value's caption, otherwise from the last line
// that begins with the key.
QByteArray detectedValue(const DetectionStep& step, const QByteArrayList& lines, const KeyedLines& keyed);
