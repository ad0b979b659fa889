#pragma once

// The rate a serial device is set to: on a simulated board's pseudo-terminal, the rate that the program reading
// its device has set, as it would set a real port's.

#include <cstdint>
#include <optional>

namespace sim {

// Read through `terminal`, the device or, as the system shows the device's settings there too, its controlling
// side. None where the system does not tell.
std::optional<std::uint32_t> deviceRate(int terminal);

} // namespace sim
