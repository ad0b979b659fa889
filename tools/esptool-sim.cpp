// esptool-sim: a simulated ESP8266 behind any port name, standing in for the flashing tool esptool.exe on
// machines without a board. It takes the tool's argument lists, prints output of the same shape, line for
// line, and keeps each chip's flash contents and identity in a folder of its own, so what one run writes
// the next one reads back.

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kFailureExitCode = 2;
constexpr std::uint32_t kDefaultBaud = 115200;
constexpr int kDefaultFlashMegabytes = 4;
constexpr std::uint64_t kMegabyte = 1024 * 1024;
constexpr std::size_t kWriteBlockSize = 0x4000;
constexpr std::size_t kReadBlockSize = 0x1000;
// A serial byte is a start bit, eight data bits and a stop bit.
constexpr int kBitsPerSerialByte = 10;
constexpr auto kConnectTime = std::chrono::milliseconds(400);
constexpr auto kFailedConnectTime = std::chrono::milliseconds(2000);
constexpr auto kStubUploadTime = std::chrono::milliseconds(300);
constexpr auto kEraseTimePerMegabyte = std::chrono::milliseconds(500);
// Espressif's own prefix: the simulated chips look like real ESP8266 boards.
constexpr std::array<std::uint8_t, 3> kMacPrefix = {0x5c, 0xcf, 0x7f};
constexpr std::uint8_t kFlashManufacturer = 0xef;
// Folder names stay well below the file systems' 255-byte limit, whatever the port name.
constexpr std::size_t kLongestEncodedPortName = 100;

const char* const kUsageLine = "usage: %s [-h] [--port PORT] [--baud BAUD] [--after AFTER] COMMAND ...\n";

const char* const kHelp = R"(
Simulated ESP8266 flashing tool: no board is involved.

  --port PORT     the simulated chip's port name (any text)
  --baud BAUD     serial speed, sets how long transfers take (default 115200)
  --after AFTER   hard_reset (default), soft_reset, no_reset, no_reset_stay_in_bootloader

commands:
  read_mac | flash_id | chip_id | erase_flash
  write_flash [--flash_mode MODE] [--flash_size SIZE] [--flash_freq FREQ] ADDRESS FILE [ADDRESS FILE ...]
      MODE: keep, qio, qout, dio, dout   SIZE: keep, detect, 256KB, 512KB, 1MB, 2MB, 4MB, 8MB, 16MB
      FREQ: keep, 20m, 26m, 40m, 80m
  read_flash ADDRESS LENGTH FILE

environment:
  ESPTOOL_SIM_DIR     folder holding one folder per simulated chip (default: the user's cache folder)
  ESPTOOL_SIM_ABSENT  port names, separated by ';', with no chip behind them
  ESPTOOL_SIM_SPEED   'instant' to skip the waits of a real transfer
)";

// Bad arguments: reported with the usage text on standard error, before the tool does anything.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Failures of a run that has started: reported in the output, as a tool does.
struct FatalError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

enum class Command { ReadMac, FlashId, ChipId, EraseFlash, WriteFlash, ReadFlash };

struct ImageToWrite {
    std::uint32_t address = 0;
    fs::path file;
};

struct Options {
    bool help = false;
    std::optional<std::string> port;
    std::uint32_t baud = kDefaultBaud;
    std::string closingLine = "Hard resetting via RTS pin...";
    Command command = Command::ReadMac;
    std::string flashMode = "keep";
    std::string flashSize = "keep";
    std::string flashFrequency = "keep";
    std::vector<ImageToWrite> images;
    std::uint32_t readAddress = 0;
    std::uint32_t readLength = 0;
    fs::path readFile;
};

std::string quoted(const std::string& text) {
    return "'" + text + "'";
}

std::string joined(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items)
        text += (text.empty() ? "" : ", ") + item;
    return text;
}

std::string hex(std::uint64_t value, int digits) {
    std::ostringstream text;
    text << std::hex << std::setfill('0') << std::setw(digits) << value;
    return text.str();
}

std::string address8(std::uint64_t address) {
    return "0x" + hex(address, 8);
}

std::string oneDecimal(double value) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(1) << value;
    return text.str();
}

std::optional<std::string> environmentValue(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0')
        return std::nullopt;
    return std::string(value);
}

std::vector<std::string> splitAt(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    std::istringstream stream(text);
    for (std::string piece; std::getline(stream, piece, separator);)
        pieces.push_back(piece);
    return pieces;
}

// --- arguments -----------------------------------------------------------------------------------------------

// Addresses and lengths are hexadecimal with "0x", or decimal.
std::optional<std::uint32_t> parseNumber(const std::string& text) {
    const bool isHex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const char* first = text.data() + (isHex ? 2 : 0);
    const char* last = text.data() + text.size();
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(first, last, value, isHex ? 16 : 10);
    if (first == last || error != std::errc() || end != last)
        return std::nullopt;
    return value;
}

std::uint32_t requireNumber(const std::string& text, const std::string& argument) {
    const std::optional<std::uint32_t> value = parseNumber(text);
    if (!value)
        throw UsageError("argument " + argument + ": invalid number: " + quoted(text));
    return *value;
}

const std::string& requireChoice(const std::string& value, const std::vector<std::string>& choices,
                                 const std::string& argument) {
    if (std::find(choices.begin(), choices.end(), value) == choices.end())
        throw UsageError("argument " + argument + ": invalid choice: " + quoted(value) + " (choose from " +
                         joined(choices) + ")");
    return value;
}

const std::vector<std::string> kFlashModes = {"keep", "qio", "qout", "dio", "dout"};
const std::vector<std::string> kFlashSizes = {"keep", "detect", "256KB", "512KB", "1MB", "2MB", "4MB", "8MB", "16MB"};
const std::vector<std::string> kFlashFrequencies = {"keep", "20m", "26m", "40m", "80m"};

struct NamedCommand {
    const char* name;
    Command command;
};
const std::array<NamedCommand, 6> kCommands = {{{"read_mac", Command::ReadMac},
                                                {"flash_id", Command::FlashId},
                                                {"chip_id", Command::ChipId},
                                                {"erase_flash", Command::EraseFlash},
                                                {"write_flash", Command::WriteFlash},
                                                {"read_flash", Command::ReadFlash}}};

struct AfterChoice {
    const char* name;
    const char* closingLine;
};
const std::array<AfterChoice, 4> kAfterChoices = {{{"hard_reset", "Hard resetting via RTS pin..."},
                                                   {"soft_reset", "Soft resetting..."},
                                                   {"no_reset", "Staying in bootloader."},
                                                   {"no_reset_stay_in_bootloader", "Staying in flasher stub."}}};

template <typename Table> std::vector<std::string> namesOf(const Table& table) {
    std::vector<std::string> names;
    for (const auto& entry : table)
        names.emplace_back(entry.name);
    return names;
}

template <typename Table> const auto& entryNamed(const Table& table, const std::string& name, const char* argument) {
    requireChoice(name, namesOf(table), argument);
    return *std::find_if(table.begin(), table.end(), [&](const auto& entry) { return name == entry.name; });
}

bool looksLikeOption(const std::string& argument) {
    return argument.size() > 1 && argument[0] == '-';
}

// Hands out the arguments one by one, as a parser consumes them.
class ArgumentCursor {
public:
    explicit ArgumentCursor(const std::vector<std::string>& arguments) : arguments_(arguments) {}

    bool atEnd() const { return next_ == arguments_.size(); }
    bool atOption() const { return !atEnd() && looksLikeOption(arguments_[next_]); }
    const std::string& take() { return arguments_[next_++]; }

    const std::string& valueOf(const std::string& option) {
        if (atEnd())
            throw UsageError("argument " + option + ": expected one argument");
        return take();
    }

    void expectEnd() const {
        if (!atEnd())
            throw UsageError("unrecognized argument: " + quoted(arguments_[next_]));
    }

private:
    const std::vector<std::string>& arguments_;
    std::size_t next_ = 0;
};

fs::path requireReadableFile(const std::string& name) {
    std::error_code ignored;
    if (!fs::is_regular_file(name, ignored) || !std::ifstream(name, std::ios::binary))
        throw UsageError("argument FILE: can't open " + quoted(name));
    return name;
}

void parseWriteFlash(ArgumentCursor& cursor, Options& options) {
    std::vector<std::string> positionals;
    while (!cursor.atEnd()) {
        if (!cursor.atOption()) {
            positionals.push_back(cursor.take());
            continue;
        }
        const std::string option = cursor.take();
        if (option == "--flash_mode")
            options.flashMode = requireChoice(cursor.valueOf(option), kFlashModes, option);
        else if (option == "--flash_size")
            options.flashSize = requireChoice(cursor.valueOf(option), kFlashSizes, option);
        else if (option == "--flash_freq")
            options.flashFrequency = requireChoice(cursor.valueOf(option), kFlashFrequencies, option);
        else
            throw UsageError("unrecognized argument: " + quoted(option));
    }
    if (positionals.empty() || positionals.size() % 2 != 0)
        throw UsageError("write_flash: expected pairs of ADDRESS FILE");
    for (std::size_t i = 0; i < positionals.size(); i += 2)
        options.images.push_back({requireNumber(positionals[i], "ADDRESS"), requireReadableFile(positionals[i + 1])});
}

void parseReadFlash(ArgumentCursor& cursor, Options& options) {
    std::array<std::string, 3> positionals;
    for (std::string& positional : positionals) {
        if (cursor.atEnd() || cursor.atOption())
            throw UsageError("read_flash: expected ADDRESS LENGTH FILE");
        positional = cursor.take();
    }
    cursor.expectEnd();
    options.readAddress = requireNumber(positionals[0], "ADDRESS");
    options.readLength = requireNumber(positionals[1], "LENGTH");
    options.readFile = positionals[2];
}

Options parseArguments(const std::vector<std::string>& arguments) {
    Options options;
    ArgumentCursor cursor(arguments);
    while (cursor.atOption()) {
        const std::string option = cursor.take();
        if (option == "-h" || option == "--help") {
            options.help = true;
            return options;
        }
        if (option == "--port")
            options.port = cursor.valueOf(option);
        else if (option == "--baud")
            options.baud = requireNumber(cursor.valueOf(option), option);
        else if (option == "--after")
            options.closingLine = entryNamed(kAfterChoices, cursor.valueOf(option), "--after").closingLine;
        else
            throw UsageError("unrecognized argument: " + quoted(option));
    }
    if (cursor.atEnd())
        throw UsageError("a command is required (choose from " + joined(namesOf(kCommands)) + ")");
    options.command = entryNamed(kCommands, cursor.take(), "COMMAND").command;
    if (options.command == Command::WriteFlash)
        parseWriteFlash(cursor, options);
    else if (options.command == Command::ReadFlash)
        parseReadFlash(cursor, options);
    else
        cursor.expectEnd();

    if (options.baud == 0)
        throw UsageError("argument --baud: the baud rate must be above 0");
    // A real tool would scan the machine's serial ports; the simulator has none to scan.
    if (!options.port || options.port->empty())
        throw UsageError("argument --port is required: name the simulated chip's port");
    return options;
}

// --- output and timing ---------------------------------------------------------------------------------------

// Every piece of output is flushed at once, so a reader sees it while the run goes on.
void say(const std::string& line) {
    std::cout << line << '\n' << std::flush;
}
void show(const std::string& text) {
    std::cout << text << std::flush;
}

// Port names are printed without control characters, which would break the output into more lines.
std::string printable(const std::string& text) {
    std::string shown;
    for (const unsigned char byte : text)
        shown += byte < 0x20 || byte == 0x7f ? "\\x" + hex(byte, 2) : std::string(1, static_cast<char>(byte));
    return shown;
}

// How long things take: as long as with a real board, or no time at all when tests ask for speed.
class Pace {
public:
    Pace(bool instant, std::uint32_t baud) : instant_(instant), baud_(baud) {}

    void pause(std::chrono::duration<double> duration) const {
        if (!instant_)
            std::this_thread::sleep_for(duration);
    }

    double transferSeconds(std::uint64_t bytes) const {
        return static_cast<double>(bytes) * kBitsPerSerialByte / static_cast<double>(baud_);
    }

    void transfer(std::uint64_t bytes) const { pause(std::chrono::duration<double>(transferSeconds(bytes))); }

    std::string transferReport(std::uint64_t bytes) const {
        const double kilobitsPerSecond = static_cast<double>(baud_) * 8 / kBitsPerSerialByte / 1000;
        return "in " + oneDecimal(transferSeconds(bytes)) + " seconds (" + oneDecimal(kilobitsPerSecond) + " kbit/s)";
    }

private:
    bool instant_;
    std::uint32_t baud_;
};

Pace paceFromEnvironment(std::uint32_t baud) {
    const std::optional<std::string> speed = environmentValue("ESPTOOL_SIM_SPEED");
    if (speed && *speed != "instant")
        throw FatalError("ESPTOOL_SIM_SPEED must be 'instant' or unset, not " + quoted(*speed));
    return Pace(speed.has_value(), baud);
}

int percentOf(std::uint64_t part, std::uint64_t whole) {
    return static_cast<int>(part * 100 / whole);
}

// --- chip state ------------------------------------------------------------------------------------------------

fs::path stateDirectory() {
    if (const auto configured = environmentValue("ESPTOOL_SIM_DIR"))
        return *configured;
    if (const auto cache = environmentValue("XDG_CACHE_HOME"))
        return fs::path(*cache) / "esptool-sim";
    if (const auto localData = environmentValue("LOCALAPPDATA"))
        return fs::path(*localData) / "esptool-sim";
    if (const auto home = environmentValue("HOME"))
        return fs::path(*home) / ".cache" / "esptool-sim";
    throw FatalError("no folder for the simulated chips: set ESPTOOL_SIM_DIR");
}

std::uint64_t fnv1a(const std::string& text) {
    std::uint64_t hash = 0xcbf29ce484222325;
    for (const unsigned char byte : text)
        hash = (hash ^ byte) * 0x100000001b3;
    return hash;
}

bool isPlainNameByte(unsigned char byte) {
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
           byte == '-' || byte == '_';
}

// Any port name gives one plain folder name of its own: every byte other than a letter, a digit, '-' or
// '_' is percent-encoded, so no name can climb out of the state folder or name a device. Long names keep
// a readable start and a hash of the whole.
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

struct ChipIdentity {
    std::array<std::uint8_t, 6> mac{};
    int flashMegabytes = kDefaultFlashMegabytes;
};

std::string macText(const std::array<std::uint8_t, 6>& mac) {
    std::string text;
    for (const std::uint8_t byte : mac)
        text += (text.empty() ? "" : ":") + hex(byte, 2);
    return text;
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

ChipIdentity identityDerivedFrom(const std::string& port) {
    ChipIdentity identity;
    const std::uint64_t hash = fnv1a(port);
    std::copy(kMacPrefix.begin(), kMacPrefix.end(), identity.mac.begin());
    for (int i = 0; i < 3; ++i)
        identity.mac[3 + i] = static_cast<std::uint8_t>(hash >> (8 * (2 - i)));
    return identity;
}

const char* const kIdentityFile = "chip.txt";
const char* const kFlashFile = "flash.bin";

void writeIdentity(const fs::path& file, const ChipIdentity& identity) {
    std::ofstream out(file);
    out << "# A simulated ESP8266. The flash size may be changed to 1, 2, 4, 8 or 16.\n"
        << "mac=" << macText(identity.mac) << "\n"
        << "flash_size_mb=" << identity.flashMegabytes << "\n";
    if (!out.flush())
        throw FatalError("cannot write " + file.string());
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
        throw FatalError("the simulated chip's file " + file.string() +
                         " needs a line mac=xx:xx:xx:xx:xx:xx and a line flash_size_mb=1, 2, 4, 8 or 16");
    return {*mac, *megabytes};
}

// Brings the flash file to the chip's flash size; added room is erased flash.
void fitFlashFile(const fs::path& file, std::uint64_t bytes) {
    const std::uint64_t present = fs::exists(file) ? fs::file_size(file) : 0;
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
        throw FatalError("cannot write " + file.string());
}

// The chip's folder appears complete or not at all: it is filled under another name, then renamed.
void createChipFolder(const fs::path& folder, const std::string& port) {
    const fs::path unfinished = fs::path(folder).concat(".new");
    fs::remove_all(unfinished);
    fs::create_directories(unfinished);
    const ChipIdentity identity = identityDerivedFrom(port);
    writeIdentity(unfinished / kIdentityFile, identity);
    fitFlashFile(unfinished / kFlashFile, identity.flashMegabytes * kMegabyte);
    std::error_code error;
    fs::rename(unfinished, folder, error);
    if (error) {
        // Another run created the same chip meanwhile: its folder is as good as ours.
        fs::remove_all(unfinished);
        if (!fs::is_directory(folder))
            throw FatalError("cannot create " + folder.string() + ": " + error.message());
    }
}

// One simulated chip: its identity and its flash contents, a file as large as the flash.
class SimulatedChip {
public:
    static SimulatedChip open(const std::string& port) {
        const fs::path directory = stateDirectory();
        fs::create_directories(directory);
        const fs::path folder = directory / folderNameForPort(port);
        if (!fs::is_directory(folder))
            createChipFolder(folder, port);
        return SimulatedChip(folder);
    }

    const std::array<std::uint8_t, 6>& mac() const { return identity_.mac; }
    int flashMegabytes() const { return identity_.flashMegabytes; }
    std::uint64_t flashBytes() const { return identity_.flashMegabytes * kMegabyte; }
    // An ESP8266 reports the last three bytes of its MAC address as its chip ID.
    std::uint32_t chipId() const {
        return static_cast<std::uint32_t>(identity_.mac[3] << 16 | identity_.mac[4] << 8 | identity_.mac[5]);
    }
    // A SPI flash reports its capacity as a power of two in the last byte of its device ID.
    std::uint32_t flashDeviceId() const {
        int capacityBits = 20;
        while ((1 << (capacityBits - 20)) < identity_.flashMegabytes)
            ++capacityBits;
        return 0x4000 | static_cast<std::uint32_t>(capacityBits);
    }

    void write(std::uint64_t address, const char* bytes, std::size_t count) {
        flash_.seekp(static_cast<std::streamoff>(address));
        flash_.write(bytes, static_cast<std::streamsize>(count));
        checkFlash(address);
    }

    void read(std::uint64_t address, char* bytes, std::size_t count) {
        flash_.seekg(static_cast<std::streamoff>(address));
        flash_.read(bytes, static_cast<std::streamsize>(count));
        checkFlash(address);
    }

    void erase() {
        const std::vector<char> erased(kMegabyte, static_cast<char>(0xff));
        for (std::uint64_t address = 0; address < flashBytes(); address += erased.size())
            write(address, erased.data(), erased.size());
    }

private:
    explicit SimulatedChip(const fs::path& folder)
        : identity_(readIdentity(folder / kIdentityFile)), flashPath_(folder / kFlashFile) {
        fitFlashFile(flashPath_, flashBytes());
        flash_.open(flashPath_, std::ios::binary | std::ios::in | std::ios::out);
        if (!flash_)
            throw FatalError("cannot open the simulated flash " + flashPath_.string());
    }

    void checkFlash(std::uint64_t address) {
        if (!flash_.flush())
            throw FatalError("the simulated flash " + flashPath_.string() + " failed at " + address8(address));
    }

    ChipIdentity identity_;
    fs::path flashPath_;
    std::fstream flash_;
};

// --- commands --------------------------------------------------------------------------------------------------

bool isAbsent(const std::string& port) {
    const std::vector<std::string> absent = splitAt(environmentValue("ESPTOOL_SIM_ABSENT").value_or(""), ';');
    return std::find(absent.begin(), absent.end(), port) != absent.end();
}

std::string sizeText(std::uint64_t bytes) {
    return bytes % kMegabyte == 0 ? std::to_string(bytes / kMegabyte) + "MB" : std::to_string(bytes / 1024) + "KB";
}

// The flash a write may use: the chip's, or less when the flash size given says so.
std::uint64_t writableBytes(const SimulatedChip& chip, const std::string& flashSize) {
    if (flashSize == "keep" || flashSize == "detect")
        return chip.flashBytes();
    const std::uint64_t number = std::stoull(flashSize);
    const std::uint64_t declared = flashSize.find("KB") != std::string::npos ? number * 1024 : number * kMegabyte;
    return std::min(declared, chip.flashBytes());
}

void requireImagesFit(const std::vector<ImageToWrite>& images, std::uint64_t limit) {
    for (const ImageToWrite& image : images) {
        const std::uint64_t size = fs::file_size(image.file);
        if (image.address + size > limit)
            throw FatalError("'" + image.file.string() + "' (" + std::to_string(size) + " bytes) at " +
                             address8(image.address) + " does not fit in " + sizeText(limit) + " of flash");
    }
}

void writeImage(SimulatedChip& chip, const ImageToWrite& image, const Pace& pace) {
    std::ifstream in(image.file, std::ios::binary);
    const std::uint64_t size = fs::file_size(image.file);
    const std::uint64_t blocks = (size + kWriteBlockSize - 1) / kWriteBlockSize;
    std::vector<char> block(kWriteBlockSize);
    for (std::uint64_t index = 0; index < blocks; ++index) {
        const std::uint64_t offset = index * kWriteBlockSize;
        const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(kWriteBlockSize, size - offset));
        if (!in.read(block.data(), static_cast<std::streamsize>(count)))
            throw FatalError("cannot read " + image.file.string());
        show("\rWriting at " + address8(image.address + offset) + "... (" +
             std::to_string(percentOf(index + 1, blocks)) + " %)");
        pace.transfer(count);
        chip.write(image.address + offset, block.data(), count);
    }
    if (blocks > 0)
        show("\n");
    say("Wrote " + std::to_string(size) + " bytes at " + address8(image.address) + " " + pace.transferReport(size) +
        ".");
    say("Hash of data verified.");
}

void writeFlash(SimulatedChip& chip, const Options& options, const Pace& pace) {
    say("Flash params: mode " + options.flashMode + ", size " + options.flashSize + ", frequency " +
        options.flashFrequency);
    // Nothing is written unless every image fits.
    requireImagesFit(options.images, writableBytes(chip, options.flashSize));
    for (const ImageToWrite& image : options.images)
        writeImage(chip, image, pace);
}

void showReadProgress(std::uint64_t done, std::uint64_t total) {
    const std::string text = std::to_string(done) + " (" + std::to_string(percentOf(done, total)) + " %)";
    show(text + std::string(text.size(), '\b'));
}

void copyFlashToFile(SimulatedChip& chip, const Options& options, const Pace& pace, std::ofstream& out) {
    std::vector<char> block(kReadBlockSize);
    for (std::uint64_t done = 0; done < options.readLength;) {
        const std::size_t count =
            static_cast<std::size_t>(std::min<std::uint64_t>(kReadBlockSize, options.readLength - done));
        pace.transfer(count);
        chip.read(options.readAddress + done, block.data(), count);
        if (!out.write(block.data(), static_cast<std::streamsize>(count)))
            throw FatalError("cannot write " + options.readFile.string());
        done += count;
        showReadProgress(done, options.readLength);
    }
    if (options.readLength > 0)
        show("\n");
}

// The file is replaced only by a complete read: the bytes go to a file beside it, renamed at the end.
void readFlash(SimulatedChip& chip, const Options& options, const Pace& pace) {
    if (std::uint64_t{options.readAddress} + options.readLength > chip.flashBytes())
        throw FatalError(std::to_string(options.readLength) + " bytes at " + address8(options.readAddress) +
                         " go past the end of the " + sizeText(chip.flashBytes()) + " flash");
    const fs::path partial = fs::path(options.readFile).concat(".partial");
    try {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        if (!out)
            throw FatalError("cannot write " + options.readFile.string());
        copyFlashToFile(chip, options, pace, out);
        out.close();
        if (!out)
            throw FatalError("cannot write " + options.readFile.string());
        fs::rename(partial, options.readFile);
    } catch (...) {
        std::error_code ignored;
        fs::remove(partial, ignored);
        throw;
    }
    say("Read " + std::to_string(options.readLength) + " bytes at " + address8(options.readAddress) + " " +
        pace.transferReport(options.readLength) + ".");
}

void eraseFlash(SimulatedChip& chip, const Pace& pace) {
    say("Erasing flash (this may take a while)...");
    const auto duration = kEraseTimePerMegabyte * chip.flashMegabytes();
    pace.pause(duration);
    chip.erase();
    say("Chip erase completed successfully in " + oneDecimal(std::chrono::duration<double>(duration).count()) + "s");
}

void runCommand(SimulatedChip& chip, const Options& options, const Pace& pace) {
    switch (options.command) {
    case Command::ReadMac:
        say("MAC: " + macText(chip.mac()));
        break;
    case Command::FlashId:
        say("Manufacturer: " + hex(kFlashManufacturer, 2));
        say("Device: " + hex(chip.flashDeviceId(), 4));
        say("Detected flash size: " + std::to_string(chip.flashMegabytes()) + "MB");
        break;
    case Command::ChipId:
        say("Chip ID: 0x" + hex(chip.chipId(), 8));
        break;
    case Command::EraseFlash:
        eraseFlash(chip, pace);
        break;
    case Command::WriteFlash:
        writeFlash(chip, options, pace);
        break;
    case Command::ReadFlash:
        readFlash(chip, options, pace);
        break;
    }
}

// Lines 0 to 6 come before every result, so results sit at fixed line numbers.
void run(const Options& options) {
    const Pace pace = paceFromEnvironment(options.baud);
    const std::string& port = *options.port;
    say("esptool-sim v1.0 - simulated ESP8266 flashing tool, no board attached");
    say("Connecting to " + printable(port) + " at " + std::to_string(options.baud) + " baud....");
    if (isAbsent(port)) {
        pace.pause(kFailedConnectTime);
        throw FatalError("failed to connect to ESP8266 on " + printable(port) + ": no chip answers");
    }
    pace.pause(kConnectTime);
    SimulatedChip chip = SimulatedChip::open(port);
    say("Detecting chip type... ESP8266");
    say("Chip is ESP8266EX (simulated), features: WiFi, crystal 26MHz");
    say("Uploading stub...");
    pace.pause(kStubUploadTime);
    say("Running stub...");
    say("Stub running...");
    runCommand(chip, options, pace);
    say(options.closingLine);
}

void printUsageLine(std::ostream& out, const std::string& program) {
    std::string usage = kUsageLine;
    usage.replace(usage.find("%s"), 2, program);
    out << usage;
}

} // namespace

int main(int argc, char** argv) {
    const std::string program = argc > 0 ? fs::path(argv[0]).filename().string() : "esptool-sim";
    try {
        const Options options = parseArguments(std::vector<std::string>(argv + std::min(argc, 1), argv + argc));
        if (options.help) {
            printUsageLine(std::cout, program);
            std::cout << kHelp;
            return 0;
        }
        run(options);
        return 0;
    } catch (const UsageError& error) {
        printUsageLine(std::cerr, program);
        std::cerr << program << ": error: " << error.what() << std::endl;
    } catch (const std::exception& error) {
        say(std::string("A fatal error occurred: ") + error.what());
    }
    return kFailureExitCode;
}
