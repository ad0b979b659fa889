#pragma once

#include <QByteArray>

#include <optional>

// Why the flashing tool failed, when its last words say so in a way every release and system shares: the words
// themselves change between releases and, on Windows, with the system's language, so only what does not change
// is read. The tool's own words stay in the log; the window adds a line of advice below them.
enum class FailureCause {
    NoAnswer,      // the port opened, but no chip answered
    PortMissing,   // no device of that name
    PortForbidden, // the user may not open the device
    PortBusy,      // another program has the port open
    SizeRejected,  // the flash size "MB" alone, as Flash sends it with no size chosen
};

// The cause the end of a run's output shows; nothing when it shows none.
std::optional<FailureCause> failureCauseIn(const QByteArray& outputEnd);
