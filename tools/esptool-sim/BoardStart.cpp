/*
 * Builds the text of one start and tells what follows it, from the wiring, the flash's first bytes
 * and the noted mode, with no state kept between starts. The checks go in a fixed order, boot
 * button, image magic, flash mode, crash, and the first that applies decides the output.
 */
#include "BoardStart.h"

#include <array>

namespace sim {

namespace {

// Cast to compare equal with the flash's bytes where char is signed: there the byte 0xe9 reads as
// -23, not 233.
constexpr char kImageMagic = static_cast<char>(0xe9);
constexpr std::size_t kHeaderModeByte = 2;
// The header's flash modes, by their number.
constexpr std::array<const char*, 4> kHeaderModes = {"qio", "qout", "dio", "dout"};

constexpr int kDownloadBootMode = 1;
constexpr int kFlashBootMode = 3;

// The ROM's lines and those of the Arduino core's boot loader, which then starts the firmware.
const char* const kImageLoaded = "\r\nload 0x4010f000, len 3584, room 16 \r\ntail 0\r\nchksum 0xb0\r\ncsum 0xb0\r\n"
                                 "v2843a5ac\r\n~ld\r\n";
// A flash read in a mode it is not wired for gives the ROM garbage.
const char* const kImageUnreadable = "\r\nload 0x88888888, len -2004318072, room 16 \r\ntail 8\r\nchksum 0xef\r\n"
                                     "csum 0xef\r\ncsum err\r\nets_main.c \r\n";
const char* const kNoImage = "\r\nets_main.c \r\n";
const char* const kCrash = "\r\nFatal exception (28):\r\nepc1=0x40201a2c, epc2=0x00000000, epc3=0x00000000, "
                           "excvaddr=0x00000000, depc=0x00000000\r\n";

// The cause's enum value is the number printed: ResetPin in boot mode 3 gives "rst cause:2, boot
// mode:(3,6)".
std::string romLine(ResetCause cause, int bootMode) {
    return "\r\n ets Jan  8 2013,rst cause:" + std::to_string(static_cast<int>(cause)) + ", boot mode:(" +
           std::to_string(bootMode) + ",6)\r\n";
}

// A third byte of 2 gives "dio"; a byte of 4 or more, or a start too short to have one, gives "",
// which readsMode refuses on a flash with two data lines and accepts on any other.
std::string headerMode(const std::string& flashStart) {
    if (flashStart.size() <= kHeaderModeByte)
        return "";
    const auto number = static_cast<unsigned char>(flashStart[kHeaderModeByte]);
    return number < kHeaderModes.size() ? kHeaderModes[number] : "";
}

bool readsMode(const BoardWiring& wiring, const std::string& mode) {
    return !wiring.dioOnly || mode == "dio" || mode == "dout";
}

} // namespace

BoardStart boardStart(const BoardWiring& wiring, const std::string& flashStart,
                      const std::optional<std::string>& writtenMode, ResetCause cause) {
    if (wiring.bootButtonHeld)
        return {romLine(cause, kDownloadBootMode), AfterStart::Nothing};
    const std::string rom = romLine(cause, kFlashBootMode);
    if (flashStart.empty() || flashStart[0] != kImageMagic)
        return {rom + kNoImage, AfterStart::Nothing};
    // The noted mode wins over the header: with a note of "dio", an image whose header says 0,
    // "qio", still loads on a dioOnly board.
    if (!readsMode(wiring, writtenMode.value_or(headerMode(flashStart))))
        return {rom + kImageUnreadable, AfterStart::Nothing};
    if (wiring.crashes)
        return {rom + kImageLoaded + kCrash, AfterStart::CrashAgain};
    return {rom + kImageLoaded, AfterStart::FirmwareLines};
}

std::string firmwareLine(int seconds) {
    return "esptool-sim firmware: running for " + std::to_string(seconds) + " s\r\n";
}

} // namespace sim
