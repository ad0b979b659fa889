#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

// What real esptool releases printed through a pipe, kept in tests/data/esptool-output/<release>/<command>.out.
inline std::string transcript(const std::string& name) {
    std::ifstream file(std::string(FLASHDOCK_TEST_DATA_DIR) + "/esptool-output/" + name, std::ios::binary);
    EXPECT_TRUE(file) << name;
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A failing run of a release as recorded in failures/<release>/: its output, and its exit status as the folder's
// exit-codes.txt gives it.
inline std::string failureTranscript(const std::string& release, const std::string& command) {
    return transcript("failures/" + release + '/' + command + ".out");
}

inline std::int32_t recordedExitStatus(const std::string& release, const std::string& command) {
    std::istringstream codes(transcript("failures/" + release + "/exit-codes.txt"));
    std::string recorded;
    std::int32_t status = 0;
    while (codes >> recorded >> status)
        if (recorded == command)
            return status;
    ADD_FAILURE() << "no exit status for " << release << '/' << command;
    return 0;
}

// The releases whose output Flashdock reads, oldest first.
inline const std::vector<std::string> kReleases = {"v2.1", "v3.3.3", "v4.12.0", "v5.3.1"};

// The bytes as the runner would hand them over with a buffer of `chunkSize`.
inline std::vector<std::string> cutIntoChunks(std::string_view bytes, std::size_t chunkSize) {
    std::vector<std::string> chunks;
    for (std::size_t start = 0; start < bytes.size(); start += chunkSize)
        chunks.emplace_back(bytes.substr(start, chunkSize));
    return chunks;
}
