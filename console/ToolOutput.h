#pragma once

#include <QByteArray>
#include <QByteArrayList>

#include <optional>

// Reading the flashing tool's output by position: the progress of one chunk, the lines of a whole run,
// and the result a detection run reports. Bytes in, bytes out; no window involved.

// The percentage carried by the two characters after the chunk's first "(", if they are a number.
std::optional<int> progressOfChunk(const QByteArray& text);

// The text cut at every CR, LF or CR LF; the piece after the last break counts only if it is not empty.
QByteArrayList cutIntoLines(const QByteArray& text);

struct DetectionResult {
    enum class Fact { MacAddress, FlashSize, ChipId };
    Fact fact;
    QByteArray value; // empty when the tool printed too little
};

// The fact a detection mode ("mac", "flashsize", "chipid") reads from its line; none for other modes.
std::optional<DetectionResult> detectionResult(const QByteArray& mode, const QByteArrayList& lines);
