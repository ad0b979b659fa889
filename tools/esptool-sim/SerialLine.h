#pragma once

// What a serial line delivers: bytes that a UART sends at one rate, as a UART that reads at another receives
// them. A pseudo-terminal carries bytes whatever the rates; a simulated board makes a wrong rate show with this.

#include <cstdint>
#include <string>

namespace sim {

// Whether a reader at `readRate` samples each bit sent at `sentRate` in the bit, as UARTs do within a few percent.
bool ratesAgree(std::uint32_t sentRate, std::uint32_t readRate);

// What a UART reading 8N1 at `readRate` receives of `bytes` sent back to back at `sentRate`, from an idle line:
// the bytes themselves when the rates agree; else, as on a real line, the bytes its samples make, one for each
// start bit it takes (a falling edge), framing errors and all. Read faster, a byte gives one or two; read slower,
// two give about one. Nothing at a rate of 0.
std::string receivedAt(const std::string& bytes, std::uint32_t sentRate, std::uint32_t readRate);

} // namespace sim
