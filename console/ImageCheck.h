#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A look at an image before Flash writes it at address 0, where the ESP8266's boot loader expects an
// application image: a board flashed with anything else does not boot, and nothing would say why.

// The first byte of every ESP8266 application image.
constexpr unsigned char kApplicationImageMagic = 0xE9;

enum class ImageProblem {
    NotRegularFile,      // a device, a pipe or a folder, perhaps behind a link: the tool may read it for ever
    Empty,               // no byte at all
    NotApplicationImage, // its first byte is not kApplicationImageMagic
    LargerThanFlash,     // more bytes than the chosen flash size holds
};

// What the check reads of an image: its first bytes (one is enough, more may be given) and its size.
struct ImageStart {
    std::string firstBytes;
    std::uint64_t size = 0;
};

// The problems of an image, in the order above; none when it starts as an application image and fits the flash.
// `flashBytes` is the chosen flash size, nothing when none is chosen. An empty image has no other problem.
std::vector<ImageProblem> imageProblems(const ImageStart& image, std::optional<std::uint64_t> flashBytes);

// Whether something is at `path` (bytes in the system's code page), links followed, that is not a regular file:
// a device such as /dev/zero, a named pipe or a folder. Such an image's only problem is NotRegularFile.
bool presentButNotRegularFile(const std::string& path);

// The first bytes and the size of the file at `path` (bytes in the system's code page); nothing when it cannot
// be opened or read, or is not a regular file.
std::optional<ImageStart> readImageStart(const std::string& path);
