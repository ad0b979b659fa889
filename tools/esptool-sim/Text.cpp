#include "Text.h"

#include <charconv>
#include <cstdlib>
#include <iomanip>
#include <sstream>
#include <system_error>

namespace sim {

std::string quoted(const std::string& text) {
    return "'" + text + "'";
}

PermissionDenied::PermissionDenied(const std::string& file)
    : UncaughtException({"  File \"esptool.py\", in read_flash", "    with open(args.filename, 'wb') as f:"},
                        "PermissionError: [Errno 13] Permission denied: " + pythonRepr(file)) {}

std::string pythonRepr(const std::string& text) {
    const char quote = text.find('\'') != std::string::npos && text.find('"') == std::string::npos ? '"' : '\'';
    std::string shown(1, quote);
    for (const char byte : text) {
        if (byte == '\\' || byte == quote)
            shown += '\\';
        shown += byte;
    }
    return shown + quote;
}

std::string hex(std::uint64_t value, int digits) {
    std::ostringstream text;
    text << std::hex << std::setfill('0') << std::setw(digits) << value;
    return text.str();
}

std::string oneDecimal(double value) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(1) << value;
    return text.str();
}

std::string address8(std::uint64_t address) {
    return "0x" + hex(address, 8);
}

std::vector<std::string> splitAt(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    std::istringstream stream(text);
    for (std::string piece; std::getline(stream, piece, separator);)
        pieces.push_back(piece);
    return pieces;
}

std::string systemError(int error) {
    return std::generic_category().message(error);
}

std::string printable(const std::string& text) {
    std::string shown;
    for (const unsigned char byte : text)
        shown += byte < 0x20 || byte == 0x7f ? "\\x" + hex(byte, 2) : std::string(1, static_cast<char>(byte));
    return shown;
}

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

std::optional<std::string> environmentValue(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0')
        return std::nullopt;
    return std::string(value);
}

} // namespace sim
