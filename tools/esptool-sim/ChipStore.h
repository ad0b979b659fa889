#pragma once

// The simulated chips: one folder per port name in a state folder, holding the chip's identity and its flash
// contents, so what one run writes the next one reads back.

#include "PortLock.h"
#include "Text.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace sim {

constexpr std::uint64_t kMegabyte = 1024 * 1024;
constexpr std::uint8_t kFlashManufacturer = 0xef;

// The folder of the chips' state: ESPTOOL_SIM_DIR, or the user's cache folder.
std::filesystem::path stateDirectory();

// A letter, a digit, '-' or '_': the bytes that name a file alike on every system, kept as they are in file names.
bool isPlainNameByte(unsigned char byte);

// Any port name gives one plain folder name of its own, which cannot climb out of the state folder.
std::string folderNameForPort(const std::string& port);

// The folder of the chip behind the port, in the state folder.
std::filesystem::path chipFolderOf(const std::filesystem::path& stateDirectory, const std::string& port);

// The first `count` bytes of the flash of the chip in `chipFolder`, read without the port's lock, as the board
// around the chip reads them when it starts; fewer when the flash is smaller or not there.
std::string flashStartOf(const std::filesystem::path& chipFolder, std::size_t count);

struct ChipIdentity {
    std::array<std::uint8_t, 6> mac{};
    int flashMegabytes = 4;
};

std::string macText(const std::array<std::uint8_t, 6>& mac);

// A new chip's identity: a MAC address of its own for every port name, and 4 MB of flash.
ChipIdentity identityDerivedFrom(const std::string& port);

void writeIdentity(const std::filesystem::path& file, const ChipIdentity& identity);
ChipIdentity readIdentity(const std::filesystem::path& file);

// One simulated chip: its identity and its flash contents, a file as large as the flash.
class SimulatedChip {
public:
    // The chip behind the locked port, created whole with erased flash on first use.
    static SimulatedChip open(const PortLock& port);

    const std::array<std::uint8_t, 6>& mac() const { return identity_.mac; }
    int flashMegabytes() const { return identity_.flashMegabytes; }
    std::uint64_t flashBytes() const { return identity_.flashMegabytes * kMegabyte; }
    std::uint32_t chipId() const;
    std::uint32_t flashDeviceId() const;

    void write(std::uint64_t address, const char* bytes, std::size_t count);
    void read(std::uint64_t address, char* bytes, std::size_t count);
    void erase();

private:
    explicit SimulatedChip(const std::filesystem::path& folder);

    void checkFlash(std::uint64_t address);

    ChipIdentity identity_;
    std::filesystem::path flashPath_;
    std::fstream flash_;
};

} // namespace sim
