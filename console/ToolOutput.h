#pragma once

#include <QByteArray>
#include <QByteArrayList>

#include <array>
#include <optional>

// Reading the flashing tool's output: the progress of one chunk, the lines of a run, and the result a
// detection run reports. Bytes in, bytes out; no window involved.

// The last percentage a chunk carries, rounded down: "(45 %)" as every release before 5 prints it, or 5's
// "45.7%". A number that starts the chunk may be the tail of one cut by the chunk boundary and is not read.
std::optional<int> progressOfChunk(const QByteArray& text);

// The text cut at every CR, LF or CR LF; the piece after the last break counts only if it is not empty.
QByteArrayList cutIntoLines(const QByteArray& text);

struct DetectionResult {
    enum class Fact { MacAddress, FlashSize, ChipId };
    Fact fact;
    QByteArray value; // empty when the tool printed no such value
};

// The last line that began with each fact's key ("MAC:", "Detected flash size:", "Chip ID:"), kept as the
// output streams in, whatever its size. Releases after 2.x print more lines before their values, and how
// many depends on the release and the port, so a value is also found by its key.
class KeyedLines {
public:
    void add(const QByteArray& chunk);
    // The line that was still open when the output ended counts too.
    void finish();
    const QByteArray& lastLineFor(DetectionResult::Fact fact) const;

private:
    void endLine();

    QByteArray openLine_; // its start only: a value line is short
    std::array<QByteArray, 3> lastLines_;
};

// The fact a detection mode ("mac", "flashsize", "chipid") reports; none for other modes. The value is read
// at the line where esptool 2.x prints it when that line has the value's caption, otherwise from the last
// line that begins with the key.
std::optional<DetectionResult> detectionResult(const QByteArray& mode, const QByteArrayList& lines,
                                               const KeyedLines& keyed);
