/*
 * Finds a module's version record and decodes its fixed part from raw little-endian bytes.
 * LoadFromModule fetches the resource and hands it to parseVersionRecord, which checks size,
 * lengths, key and signature before it decodes a field. Every failure is a std::runtime_error, and
 * the fields are read at fixed offsets that the first size check covers.
 */
#include "app/vinfo.h"

#include <iterator>
#include <stdexcept>
#include <string>

namespace {
// VS_VERSIONINFO: wLength, wValueLength, wType, the key "VS_VERSION_INFO" in UTF-16 with its terminator,
// padding to 32 bits, then the fixed part.
constexpr char16_t kKey[] = u"VS_VERSION_INFO";
constexpr std::size_t kKeyOffset = 6;
// Three words take 6 bytes and the key 32 (15 letters and the terminator), which makes 38, padded
// to 40.
constexpr std::size_t kFixedPartOffset = 40;
constexpr std::size_t kFixedPartSize = 52;
constexpr std::size_t kMinimumSize = kFixedPartOffset + kFixedPartSize;
constexpr std::uint32_t kSignature = 0xFEEF04BD;

// Low byte first, and byte by byte, so `at` needs no alignment: 2C 01 gives 300.
std::uint16_t readWord(const unsigned char* at) {
    return static_cast<std::uint16_t>(at[0] | at[1] << 8);
}

std::uint32_t readDword(const unsigned char* at) {
    // Widened before the shift, as a word of 0x8000 or more would otherwise reach the sign bit of
    // an int.
    return readWord(at) | static_cast<std::uint32_t>(readWord(at + 2)) << 16;
}

// A version as two 32-bit words, major and minor in the first, release and build in the second.
std::array<std::uint16_t, 4> readVersion(const unsigned char* at) {
    const std::uint32_t high = readDword(at);
    const std::uint32_t low = readDword(at + 4);
    // The casts keep the low 16 bits: a first word of 0x00010007 gives major 1, minor 7.
    return {static_cast<std::uint16_t>(high >> 16), static_cast<std::uint16_t>(high),
            static_cast<std::uint16_t>(low >> 16), static_cast<std::uint16_t>(low)};
}

[[noreturn]] void malformed(const std::string& reason) {
    throw std::runtime_error("The version record is damaged: " + reason + ".");
}

bool hasVersionKey(const unsigned char* data) {
    // The count includes the terminator, so a longer key with the same beginning is refused.
    for (std::size_t index = 0; index < std::size(kKey); ++index)
        if (readWord(data + kKeyOffset + 2 * index) != kKey[index])
            return false;
    return true;
}
} // namespace

TVersionFixedInfo parseVersionRecord(const unsigned char* data, std::size_t size) {
    // Must come first: the reads below reach up to byte 92 without checking again.
    if (size < kMinimumSize)
        malformed("it is shorter than its fixed part");
    const std::size_t length = readWord(data);
    // Bytes after the record's stated length are accepted; a length beyond the data is not.
    if (length < kMinimumSize || length > size)
        malformed("its length does not match its data");
    if (readWord(data + 2) != kFixedPartSize)
        malformed("its fixed part has the wrong length");
    if (!hasVersionKey(data))
        malformed("it is not a VS_VERSION_INFO record");
    const unsigned char* fixed = data + kFixedPartOffset;
    if (readDword(fixed) != kSignature)
        malformed("its fixed part has the wrong signature");

    TVersionFixedInfo info;
    info.FileVersion = readVersion(fixed + 8);
    info.ProductVersion = readVersion(fixed + 16);
    info.FileFlagsMask = readDword(fixed + 24);
    info.FileFlags = readDword(fixed + 28);
    info.FileOS = readDword(fixed + 32);
    info.FileType = readDword(fixed + 36);
    info.FileSubType = readDword(fixed + 40);
    // The high half is stored first, unlike the bytes within each half.
    info.FileDate = static_cast<std::uint64_t>(readDword(fixed + 44)) << 32 | readDword(fixed + 48);
    return info;
}

void TVersionInfo::LoadFromModule(ModuleInstance module) {
    const std::optional<ResourceBytes> record = findModuleResource(module, kVersionResourceType, kVersionResourceId);
    if (!record)
        throw std::runtime_error("The program has no version record (resource type 16, identifier 1).");
    // Assigned only after parsing succeeds, so a throw keeps what an earlier load read.
    fixedInfo_ = parseVersionRecord(record->data, record->size);
}
