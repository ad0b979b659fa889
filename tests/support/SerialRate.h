#pragma once

// A serial device's rate, set as Qt's serial port sets it on Linux right after it opens a port.

#include <cstdint>

// A standard rate by its speed code, as cfsetspeed() gives it, any other, such as 74880, through termios2 as
// BOTHER with the rate itself; input and output alike. False when the device refuses.
bool setSerialRate(int descriptor, std::uint32_t rate);
