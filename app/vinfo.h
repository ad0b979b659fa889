#pragma once

#include "platform/Module.h"

#include <array>
#include <cstddef>
#include <cstdint>

// The fixed part of a version record (VS_FIXEDFILEINFO). A version is four 16-bit numbers in the order
// major, minor, release, build.
struct TVersionFixedInfo {
    std::array<std::uint16_t, 4> FileVersion{};
    std::array<std::uint16_t, 4> ProductVersion{};
    std::uint32_t FileFlagsMask = 0;
    std::uint32_t FileFlags = 0;
    std::uint32_t FileOS = 0;
    std::uint32_t FileType = 0;
    std::uint32_t FileSubType = 0;
    std::uint64_t FileDate = 0;
};

// The fixed part of the version record (VS_VERSIONINFO) in `size` bytes at `data`. Throws
// std::runtime_error when the record is truncated, its lengths are wrong or its signature is not the
// fixed part's.
TVersionFixedInfo parseVersionRecord(const unsigned char* data, std::size_t size);

// The reader of a module's version record.
class TVersionInfo {
public:
    // Reads and parses the version record (type 16, identifier 1) of `module`. Throws std::runtime_error
    // when the module has none or it is malformed.
    void LoadFromModule(ModuleInstance module);

    // The fixed part read by LoadFromModule; all zero before.
    const TVersionFixedInfo& FixedFileInfo() const { return fixedInfo_; }

private:
    TVersionFixedInfo fixedInfo_;
};
