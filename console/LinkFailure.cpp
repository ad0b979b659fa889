#include "console/LinkFailure.h"

#include "console/ToolOutput.h"
#include "runner/ShellCommandRunner.h"

#include <QByteArrayView>

#include <array>
#include <optional>

namespace {
// Every release says so on a line of its own once it talks to the chip at the rate it was given.
constexpr QByteArrayView kRateChanged = "Changed.";

// What each release says when the chip's answers stop coming over the link.
constexpr std::array<QByteArrayView, 6> kChipLost = {
    "Timed out waiting for packet",              // 2.x, and any release when a packet does not come in time
    "StopIteration",                             // 3.x: a traceback from its packet reader, which ran dry
    "No serial data received",                   // 4.x
    "No more data to read from the serial port", // 5.x
    // 3.x to 5.x, when bytes come garbled or stop inside a packet: a rate the link carries only mostly. Taken for
    // the link's too, since another attempt at a slower rate costs little and starts the transfer afresh.
    "Possible serial noise or corruption",
    "Packet content transfer stopped",
};

bool isLineBreak(char character) {
    return character == '\n' || character == '\r';
}

// Where the line "Changed." ends in `text`; -1 without one.
qsizetype endOfRateChange(QByteArrayView text) {
    for (qsizetype at = text.indexOf(kRateChanged); at >= 0; at = text.indexOf(kRateChanged, at + 1)) {
        const qsizetype end = at + kRateChanged.size();
        if ((at == 0 || isLineBreak(text[at - 1])) && (end == text.size() || isLineBreak(text[end])))
            return end;
    }
    return -1;
}

// The output after the tool's switch of rate, as far as it is kept; nothing when the tool never switched. The
// switch comes among the first lines, which the output's start keeps, the failure among the last, which its end
// keeps; where the end reaches back to the switch, only what follows it counts.
std::optional<QByteArrayView> afterRateChange(const RunOutput& output) {
    const QByteArrayView end(output.end());
    if (const qsizetype inEnd = endOfRateChange(end); inEnd >= 0)
        return end.sliced(inEnd);
    if (endOfRateChange(output.start()) < 0)
        return std::nullopt;
    return end;
}

bool showsTheChipLost(QByteArrayView text) {
    for (const QByteArrayView marker : kChipLost)
        if (text.contains(marker))
            return true;
    return false;
}
} // namespace

bool linkLostTheRate(const TRunEnd& end, const RunOutput& output) {
    if (!end.Started() || end.Stopped || end.Succeeded())
        return false;
    const std::optional<QByteArrayView> afterChange = afterRateChange(output);
    return afterChange && showsTheChipLost(*afterChange);
}
