#pragma once

#include "console/BoardListening.h"

#include <array>
#include <cstdint>

// The rates a user can watch a board at, the firmware's usual one first: the boot ROM's (26 MHz crystal), then
// the common ones.
inline constexpr std::array<std::uint32_t, 7> kMonitorRates = {115200, 74880, 9600, 57600, 230400, 460800, 921600};

// The board's output shown as it comes, until the user stops it; the commands stay open meanwhile, and one that
// starts ends the monitor first, so that the port is never held twice.
class BoardMonitor : public BoardListening {
    Q_OBJECT

public:
    using BoardListening::BoardListening;

    bool leavesCommandsOpen() const override { return true; }

private:
    QString heading() const override;
};
