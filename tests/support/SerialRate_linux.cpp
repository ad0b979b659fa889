#include "tests/support/SerialRate.h"

// termios2, which the C library's termios cannot be included beside.
#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <array>
#include <utility>

namespace {

const std::array<std::pair<std::uint32_t, unsigned>, 6> kStandardRates = {
    {{9600, B9600}, {38400, B38400}, {57600, B57600}, {115200, B115200}, {230400, B230400}, {921600, B921600}}};

} // namespace

bool setSerialRate(int descriptor, std::uint32_t rate) {
    termios2 settings{};
    if (::ioctl(descriptor, TCGETS2, &settings) != 0)
        return false;
    const auto standard = std::find_if(kStandardRates.begin(), kStandardRates.end(),
                                       [&](const auto& known) { return known.first == rate; });
    // The input rate follows the output rate.
    settings.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
    settings.c_cflag |= standard != kStandardRates.end() ? standard->second : BOTHER;
    settings.c_ispeed = rate;
    settings.c_ospeed = rate;
    return ::ioctl(descriptor, TCSETS2, &settings) == 0;
}
