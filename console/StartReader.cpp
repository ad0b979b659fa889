#include "console/StartReader.h"

#include <array>
#include <string>

namespace {

// Longer lines are the firmware's; the markers sit near a line's start.
constexpr std::size_t kLongestLineKept = 1024;

constexpr std::string_view kBootMode = "boot mode:(";

constexpr std::array<std::string_view, 5> kFailureMarkers = {"csum err", "ets_main.c", "flash read err", "error magic!",
                                                             "backup boot failed"};
// The SDK's and the Arduino core's words for an exception, and the core's for its software watchdog.
constexpr std::array<std::string_view, 3> kCrashMarkers = {"Fatal exception", "Exception (", "Soft WDT reset"};

// The ROM's lines after a start from flash, and those of the SDK's and the Arduino core's boot loaders.
constexpr std::array<std::string_view, 9> kLoaderLineStarts = {
    "load ", "tail ", "chksum ", "csum ", "ho ", "~ld", "2nd boot version", "SPI ", "jump to run user"};
constexpr std::string_view kLoadLine = "load ";

// The Arduino core's boot loader names its version: "v2843a5ac".
constexpr std::size_t kLoaderVersionDigits = 8;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isHexDigit(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'f');
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// A line's text is printable ASCII and tabs; CR and LF end it.
bool holdsText(unsigned char byte) {
    return (byte >= 0x20 && byte < 0x7f) || byte == '\t' || byte == '\r' || byte == '\n';
}

// What a quiet line carries: blanks, line breaks, and the NUL or 0xFF a line gives as it settles.
bool isQuietByte(unsigned char byte) {
    return byte == ' ' || byte == '\t' || byte == '\r' || byte == '\n' || byte == 0x00 || byte == 0xff;
}

std::string_view trimmed(std::string_view line) {
    while (!line.empty() && isBlank(line.front()))
        line.remove_prefix(1);
    while (!line.empty() && isBlank(line.back()))
        line.remove_suffix(1);
    return line;
}

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

template <std::size_t count> bool containsAny(std::string_view line, const std::array<std::string_view, count>& texts) {
    for (const std::string_view text : texts)
        if (line.find(text) != std::string_view::npos)
            return true;
    return false;
}

bool isLoaderLine(std::string_view line) {
    for (const std::string_view start : kLoaderLineStarts)
        if (startsWith(line, start))
            return true;
    if (line.size() != 1 + kLoaderVersionDigits || line.front() != 'v')
        return false;
    for (const char c : line.substr(1))
        if (!isHexDigit(c))
            return false;
    return true;
}

// The boot mode of a ROM line, once its number and the comma after it have arrived.
std::optional<int> bootModeIn(std::string_view line) {
    const std::size_t at = line.find(kBootMode);
    if (at == std::string_view::npos)
        return std::nullopt;
    std::size_t end = at + kBootMode.size();
    int mode = 0;
    for (; end < line.size() && isDigit(line[end]); ++end)
        mode = mode * 10 + (line[end] - '0');
    if (end == at + kBootMode.size() || end == line.size() || line[end] != ',')
        return std::nullopt;
    return mode;
}

} // namespace

StartReader::StartReader() : lines_(kLongestLineKept) {}

void StartReader::add(std::string_view chunk, Time at) {
    if (chunk.empty())
        return;
    lastByteAt_ = at;
    std::string text(chunk);
    for (char& byte : text) {
        const auto value = static_cast<unsigned char>(byte);
        meaningfulBytes_ = meaningfulBytes_ || !isQuietByte(value);
        if (!holdsText(value))
            byte = '\n';
    }
    lines_.feed(text, [this](std::string_view line) { readLine(line); });
    readMarkers(lines_.openLine());
}

std::optional<StartVerdict> StartReader::clearVerdict(Time now) const {
    if (decided_)
        return decided_;
    if (startedFromFlash() && (firmwareLines_ >= kFirmwareLinesAfterLoad || now - lastByteAt_ >= kQuietAfterLoad))
        return StartVerdict::Started;
    return std::nullopt;
}

StartVerdict StartReader::verdictSoFar() const {
    if (decided_)
        return *decided_;
    if (crashes_ > 0)
        return StartVerdict::CrashLoop;
    if (startedFromFlash())
        return StartVerdict::Started;
    return meaningfulBytes_ ? StartVerdict::Unrecognised : StartVerdict::Silent;
}

void StartReader::readMarkers(std::string_view line) {
    if (!openLineMarks_.failure && containsAny(line, kFailureMarkers)) {
        openLineMarks_.failure = true;
        decide(StartVerdict::CannotReadFirmware);
    }
    if (!openLineMarks_.crash && containsAny(line, kCrashMarkers)) {
        openLineMarks_.crash = true;
        noteCrash();
    }
    if (openLineMarks_.start)
        return;
    if (const std::optional<int> bootMode = bootModeIn(line)) {
        openLineMarks_.start = true;
        noteStart(*bootMode);
    }
}

// A line with a marker is that marker's; the others are the loader's or, after the load lines, the firmware's.
void StartReader::readLine(std::string_view line) {
    readMarkers(line);
    const bool marked = openLineMarks_.any();
    openLineMarks_ = {};
    const std::string_view text = trimmed(line);
    if (marked || text.empty() || startsFromFlash_ == 0)
        return;
    if (isLoaderLine(text))
        loaded_ = loaded_ || startsWith(text, kLoadLine);
    else if (loaded_)
        ++firmwareLines_;
}

// Boot modes 0 and 2 are not valid and decide nothing.
void StartReader::noteStart(int bootMode) {
    if (bootMode == 1) {
        decide(StartVerdict::DownloadMode);
    } else if (bootMode >= 4 && bootMode <= 7) {
        decide(StartVerdict::Gpio15High);
    } else if (bootMode == 3) {
        ++startsFromFlash_;
        loaded_ = false;
        firmwareLines_ = 0;
        if (startsFromFlash_ > 1)
            decide(StartVerdict::CrashLoop);
    }
}

void StartReader::noteCrash() {
    if (++crashes_ > 1)
        decide(StartVerdict::CrashLoop);
}

void StartReader::decide(StartVerdict verdict) {
    if (!decided_)
        decided_ = verdict;
}

bool StartReader::startedFromFlash() const {
    return startsFromFlash_ == 1 && loaded_ && crashes_ == 0;
}
