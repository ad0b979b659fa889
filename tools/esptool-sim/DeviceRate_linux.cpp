#include "DeviceRate.h"

// termios2, which holds any rate, not the C library's termios, which cannot be included beside it.
#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace sim {

// A program sets a standard rate by its code (cfsetspeed) and any other, such as 74880, as BOTHER with the rate
// itself; the kernel keeps the input rate in c_ispeed either way.
std::optional<std::uint32_t> deviceRate(int terminal) {
    termios2 settings{};
    if (::ioctl(terminal, TCGETS2, &settings) != 0)
        return std::nullopt;
    return settings.c_ispeed;
}

} // namespace sim
