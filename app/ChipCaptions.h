#pragma once

#include <QLatin1String>

// The captions of the three chip labels. A detected value follows its prefix; a copy to the clipboard drops
// the prefix again by its length, so the prefix is written here once.
namespace chipCaptions {
inline constexpr QLatin1String kMacAddressPrefix("Mac Address : ");
inline constexpr QLatin1String kFlashSizePrefix("Flash Size : ");
inline constexpr QLatin1String kChipIdPrefix("Chip ID : ");

// Before any detection: the flash size's caption is its prefix, the other two end without the blank.
inline constexpr QLatin1String kMacAddressInitial("Mac Address :");
inline constexpr QLatin1String kFlashSizeInitial = kFlashSizePrefix;
inline constexpr QLatin1String kChipIdInitial("Chip ID :");
} // namespace chipCaptions
