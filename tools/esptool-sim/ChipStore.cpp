#include "ChipStore.h"

#include "System.h"
#include "Text.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <vector>

namespace fs = std::filesystem;

namespace sim {

namespace {

// Espressif's own prefix: the simulated chips look like real ESP8266 boards.
constexpr std::array<std::uint8_t, 3> kMacPrefix = {0x5c, 0xcf, 0x7f};
// Folder names stay well below the file systems' 255-byte limit, whatever the port name.
constexpr std::size_t kLongestEncodedPortName = 100;

const char* const kIdentityFile = "chip.txt";
const char* const kFlashFile = "flash.bin";

std::uint64_t fnv1a(const std::string& text) {
    std::uint64_t hash = 0xcbf29ce484222325;
    for (const unsigned char byte : text)
        hash = (hash ^ byte) * 0x100000001b3;
    return hash;
}

std::optional<std::array<std::uint8_t, 6>> parseMac(const std::string& text) {
    const std::vector<std::string> pieces = splitAt(text, ':');
    std::array<std::uint8_t, 6> mac{};
    if (pieces.size() != mac.size())
        return std::nullopt;
    for (std::size_t i = 0; i < mac.size(); ++i) {
        const char* last = pieces[i].data() + pieces[i].size();
        const auto [end, error] = std::from_chars(pieces[i].data(), last, mac[i], 16);
        if (pieces[i].size() != 2 || error != std::errc() || end != last)
            return std::nullopt;
    }
    return mac;
}

// Flash chips come in powers of two; the ESP8266 addresses up to 16 MB.
std::optional<int> parseChipFlashSize(const std::string& text) {
    const std::optional<std::uint32_t> megabytes = parseNumber(text);
    if (!megabytes || *megabytes == 0 || *megabytes > 16 || (*megabytes & (*megabytes - 1)) != 0)
        return std::nullopt;
    return static_cast<int>(*megabytes);
}

// Brings the flash file to the chip's flash size; added room is erased flash.
void fitFlashFile(const fs::path& file, std::uint64_t bytes) {
    const std::uint64_t present = fs::exists(file) ? fs::file_size(file) : 0;
    if (present == bytes)
        return;
    if (present > bytes) {
        fs::resize_file(file, bytes);
        return;
    }
    std::ofstream out(file, std::ios::binary | std::ios::app);
    const std::vector<char> erased(kMegabyte, static_cast<char>(0xff));
    for (std::uint64_t left = bytes - present; left > 0;) {
        const std::uint64_t piece = std::min<std::uint64_t>(left, erased.size());
        out.write(erased.data(), static_cast<std::streamsize>(piece));
        left -= piece;
    }
    if (!out.flush())
        throw FatalError("cannot write " + textOfPath(file));
}

// The chip's folder appears complete or not at all: it is filled under another name, then renamed. The
// port's lock keeps every other run away meanwhile.
void createChipFolder(const fs::path& folder, const std::string& port) {
    const fs::path unfinished = fs::path(folder).concat(".new");
    // Left behind by a run that was killed while it created the chip.
    fs::remove_all(unfinished);
    try {
        fs::create_directories(unfinished);
        const ChipIdentity identity = identityDerivedFrom(port);
        writeIdentity(unfinished / kIdentityFile, identity);
        fitFlashFile(unfinished / kFlashFile, identity.flashMegabytes * kMegabyte);
        fs::rename(unfinished, folder);
    } catch (...) {
        std::error_code ignored;
        fs::remove_all(unfinished, ignored);
        throw;
    }
}

} // namespace

bool isPlainNameByte(unsigned char byte) {
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
           byte == '-' || byte == '_';
}

fs::path stateDirectory() {
    if (const auto configured = environmentValue("ESPTOOL_SIM_DIR"))
        return pathFromText(*configured);
    if (const auto cache = userCacheFolder())
        return *cache / "esptool-sim";
    throw FatalError("no folder for the simulated chips: set ESPTOOL_SIM_DIR");
}

// Every byte other than a letter, a digit, '-' or '_' is percent-encoded, so no name can name a device or
// another folder. Long names keep a readable start and a hash of the whole.
std::string folderNameForPort(const std::string& port) {
    std::string encoded;
    for (const unsigned char byte : port)
        encoded += isPlainNameByte(byte) ? std::string(1, static_cast<char>(byte)) : "%" + hex(byte, 2);
    if (encoded.size() > kLongestEncodedPortName) {
        // The cut never splits an escape, and '~' never appears in a name that was not cut.
        std::size_t cut = kLongestEncodedPortName;
        const std::size_t lastEscape = encoded.rfind('%', cut - 1);
        if (lastEscape != std::string::npos && lastEscape + 3 > cut)
            cut = lastEscape;
        encoded = encoded.substr(0, cut) + "~" + hex(fnv1a(port), 16);
    }
    return "port-" + encoded;
}

std::string macText(const std::array<std::uint8_t, 6>& mac) {
    std::string text;
    for (const std::uint8_t byte : mac)
        text += (text.empty() ? "" : ":") + hex(byte, 2);
    return text;
}

ChipIdentity identityDerivedFrom(const std::string& port) {
    ChipIdentity identity;
    const std::uint64_t hash = fnv1a(port);
    std::copy(kMacPrefix.begin(), kMacPrefix.end(), identity.mac.begin());
    for (int i = 0; i < 3; ++i)
        identity.mac[3 + i] = static_cast<std::uint8_t>(hash >> (8 * (2 - i)));
    return identity;
}

void writeIdentity(const fs::path& file, const ChipIdentity& identity) {
    std::ofstream out(file);
    out << "# A simulated ESP8266. The flash size may be changed to 1, 2, 4, 8 or 16.\n"
        << "mac=" << macText(identity.mac) << "\n"
        << "flash_size_mb=" << identity.flashMegabytes << "\n";
    if (!out.flush())
        throw FatalError("cannot write " + textOfPath(file));
}

ChipIdentity readIdentity(const fs::path& file) {
    std::ifstream in(file);
    std::optional<std::array<std::uint8_t, 6>> mac;
    std::optional<int> megabytes;
    for (std::string line; std::getline(in, line);) {
        const std::size_t equals = line.find('=');
        if (line.empty() || line[0] == '#' || equals == std::string::npos)
            continue;
        const std::string key = line.substr(0, equals);
        const std::string value = line.substr(equals + 1);
        if (key == "mac")
            mac = parseMac(value);
        else if (key == "flash_size_mb")
            megabytes = parseChipFlashSize(value);
    }
    if (!mac || !megabytes)
        throw FatalError("the simulated chip's file " + textOfPath(file) +
                         " needs a line mac=xx:xx:xx:xx:xx:xx and a line flash_size_mb=1, 2, 4, 8 or 16");
    return {*mac, *megabytes};
}

fs::path chipFolderOf(const fs::path& stateDirectory, const std::string& port) {
    return stateDirectory / folderNameForPort(port);
}

std::string flashStartOf(const fs::path& chipFolder, std::size_t count) {
    std::ifstream in(chipFolder / kFlashFile, std::ios::binary);
    std::string bytes(count, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(count));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

fs::path lockFileOf(const fs::path& stateDirectory, const std::string& port) {
    return stateDirectory / (folderNameForPort(port) + ".lock");
}

SimulatedChip SimulatedChip::open(const PortLock& port) {
    const fs::path folder = chipFolderOf(port.stateDirectory(), port.port());
    if (!fs::is_directory(folder))
        createChipFolder(folder, port.port());
    return SimulatedChip(folder);
}

SimulatedChip::SimulatedChip(const fs::path& folder)
    : identity_(readIdentity(folder / kIdentityFile)), flashPath_(folder / kFlashFile) {
    fitFlashFile(flashPath_, flashBytes());
    flash_.open(flashPath_, std::ios::binary | std::ios::in | std::ios::out);
    if (!flash_)
        throw FatalError("cannot open the simulated flash " + textOfPath(flashPath_));
}

// An ESP8266 reports the last three bytes of its MAC address as its chip ID.
std::uint32_t SimulatedChip::chipId() const {
    return static_cast<std::uint32_t>(identity_.mac[3] << 16 | identity_.mac[4] << 8 | identity_.mac[5]);
}

// A SPI flash reports its capacity as a power of two in the last byte of its device ID.
std::uint32_t SimulatedChip::flashDeviceId() const {
    int capacityBits = 20;
    while ((1 << (capacityBits - 20)) < identity_.flashMegabytes)
        ++capacityBits;
    return 0x4000 | static_cast<std::uint32_t>(capacityBits);
}

void SimulatedChip::write(std::uint64_t address, const char* bytes, std::size_t count) {
    flash_.seekp(static_cast<std::streamoff>(address));
    flash_.write(bytes, static_cast<std::streamsize>(count));
    checkFlash(address);
}

void SimulatedChip::read(std::uint64_t address, char* bytes, std::size_t count) {
    flash_.seekg(static_cast<std::streamoff>(address));
    flash_.read(bytes, static_cast<std::streamsize>(count));
    checkFlash(address);
}

void SimulatedChip::erase() {
    const std::vector<char> erased(kMegabyte, static_cast<char>(0xff));
    for (std::uint64_t address = 0; address < flashBytes(); address += erased.size())
        write(address, erased.data(), erased.size());
}

void SimulatedChip::checkFlash(std::uint64_t address) {
    if (!flash_.flush())
        throw FatalError("the simulated flash " + textOfPath(flashPath_) + " failed at " + address8(address));
}

} // namespace sim
