#include "console/FailureCause.h"

#include <QByteArrayView>

#include <array>

namespace {
struct Marker {
    QByteArrayView text;
    FailureCause cause;
};

// pyserial's failure to open a port, in a traceback (releases 2 and 3) or in parentheses under esptool's own
// "Could not open PORT" (releases 4 and 5). The reason follows the port's name on the same line.
constexpr QByteArrayView kPortNotOpened = "could not open port ";

// The reason, by what does not depend on the system's language: the error number on Linux, the exception's
// name and number on Windows.
constexpr std::array<Marker, 6> kPortReasons = {{
    {"[Errno 2]", FailureCause::PortMissing},
    {"FileNotFoundError(2,", FailureCause::PortMissing},
    {"WindowsError(2,", FailureCause::PortMissing}, // older Pythons
    {"[Errno 13]", FailureCause::PortForbidden},
    // Windows refuses a second opening of a port with "access denied".
    {"PermissionError(13,", FailureCause::PortBusy},
    // Linux: another program opened the port for itself alone.
    {"[Errno 16]", FailureCause::PortBusy},
}};

// Releases 4 and 5 lock the port; another esptool holds the lock.
constexpr QByteArrayView kPortLocked = "Could not exclusively lock port ";
constexpr QByteArrayView kNoAnswer = "Failed to connect to Espressif device";

// The size option's rejection of "MB": "MB is not a known flash size" (releases 2 and 3), "invalid choice: 'MB'"
// (release 4), "'MB' is not one of" (release 5), each on the line that names the option.
constexpr std::array<QByteArrayView, 2> kSizeOption = {"flash_size", "flash-size"};
constexpr std::array<QByteArrayView, 3> kSizeMBRejected = {": MB is not a known flash size", "invalid choice: 'MB'",
                                                           ": 'MB' is not one of"};

QByteArrayView lineFrom(const QByteArray& text, qsizetype start) {
    qsizetype end = start;
    while (end < text.size() && text[end] != '\n' && text[end] != '\r')
        ++end;
    return QByteArrayView(text).sliced(start, end - start);
}

std::optional<FailureCause> portReason(const QByteArray& text) {
    const qsizetype at = text.lastIndexOf(kPortNotOpened);
    if (at < 0)
        return std::nullopt;
    const QByteArrayView reason = lineFrom(text, at + kPortNotOpened.size());
    for (const Marker& marker : kPortReasons)
        if (reason.contains(marker.text))
            return marker.cause;
    return std::nullopt;
}

template <std::size_t count> bool containsAny(QByteArrayView text, const std::array<QByteArrayView, count>& needles) {
    for (const QByteArrayView needle : needles)
        if (text.contains(needle))
            return true;
    return false;
}

bool sizeMBRejected(const QByteArray& text) {
    for (qsizetype start = 0; start < text.size();) {
        const QByteArrayView line = lineFrom(text, start);
        if (containsAny(line, kSizeOption) && containsAny(line, kSizeMBRejected))
            return true;
        start += line.size() + 1;
    }
    return false;
}
} // namespace

std::optional<FailureCause> failureCauseIn(const QByteArray& outputEnd) {
    if (outputEnd.contains(kPortLocked))
        return FailureCause::PortBusy;
    if (const std::optional<FailureCause> cause = portReason(outputEnd))
        return cause;
    if (outputEnd.contains(kNoAnswer))
        return FailureCause::NoAnswer;
    if (sizeMBRejected(outputEnd))
        return FailureCause::SizeRejected;
    return std::nullopt;
}

void OutputEnd::add(const QByteArray& chunk) {
    bytes_ += chunk.right(kKeptBytes);
    if (bytes_.size() > kKeptBytes)
        bytes_.remove(0, bytes_.size() - kKeptBytes);
}
