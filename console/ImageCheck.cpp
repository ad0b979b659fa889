#include "console/ImageCheck.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace {
// Enough for the magic byte; the rest of the header is left to the tool.
constexpr std::size_t kBytesRead = 16;
} // namespace

std::vector<ImageProblem> imageProblems(const ImageStart& image, std::optional<std::uint64_t> flashBytes) {
    if (image.size == 0)
        return {ImageProblem::Empty};
    std::vector<ImageProblem> problems;
    if (image.firstBytes.empty() || static_cast<unsigned char>(image.firstBytes[0]) != kApplicationImageMagic)
        problems.push_back(ImageProblem::NotApplicationImage);
    if (flashBytes && image.size > *flashBytes)
        problems.push_back(ImageProblem::LargerThanFlash);
    return problems;
}

bool presentButNotRegularFile(const std::string& path) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    return !error && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status);
}

std::optional<ImageStart> readImageStart(const std::string& path) {
    // Only a plain file is read: a folder has no bytes, and opening a named pipe would wait for a writer.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return std::nullopt;
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file)
        return std::nullopt;
    const std::streamoff size = file.tellg();
    if (size < 0 || !file.seekg(0))
        return std::nullopt;
    ImageStart image;
    image.size = static_cast<std::uint64_t>(size);
    image.firstBytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(image.size, kBytesRead)));
    if (!file.read(image.firstBytes.data(), static_cast<std::streamsize>(image.firstBytes.size())))
        return std::nullopt;
    return image;
}
