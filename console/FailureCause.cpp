#include "console/FailureCause.h"

#include "console/LineBreaks.h"

#include <QByteArrayView>

#include <array>
#include <string>
#include <vector>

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

// The reason after the last mention of a port that could not be opened.
std::optional<FailureCause> portReason(const std::vector<std::string>& lines) {
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        const QByteArrayView text(line->data(), static_cast<qsizetype>(line->size()));
        const qsizetype at = text.lastIndexOf(kPortNotOpened);
        if (at < 0)
            continue;
        const QByteArrayView reason = text.sliced(at + kPortNotOpened.size());
        for (const Marker& marker : kPortReasons)
            if (reason.contains(marker.text))
                return marker.cause;
        return std::nullopt;
    }
    return std::nullopt;
}

template <std::size_t count> bool containsAny(QByteArrayView text, const std::array<QByteArrayView, count>& needles) {
    for (const QByteArrayView needle : needles)
        if (text.contains(needle))
            return true;
    return false;
}

bool sizeMBRejected(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        const QByteArrayView text(line.data(), static_cast<qsizetype>(line.size()));
        if (containsAny(text, kSizeOption) && containsAny(text, kSizeMBRejected))
            return true;
    }
    return false;
}
} // namespace

std::optional<FailureCause> failureCauseIn(const QByteArray& outputEnd) {
    if (outputEnd.contains(kPortLocked))
        return FailureCause::PortBusy;
    const std::vector<std::string> lines =
        cutAtLineBreaks({outputEnd.constData(), static_cast<std::size_t>(outputEnd.size())});
    if (const std::optional<FailureCause> cause = portReason(lines))
        return cause;
    if (outputEnd.contains(kNoAnswer))
        return FailureCause::NoAnswer;
    if (sizeMBRejected(lines))
        return FailureCause::SizeRejected;
    return std::nullopt;
}
