#include "SerialLine.h"

#include <cmath>

namespace sim {

namespace {

// A frame: its start bit (low), 8 data bits from the lowest, its stop bit (high).
constexpr std::uint64_t kFrameBits = 10;
constexpr unsigned kDataBits = 8;
// Rates further apart than this fraction of the sent one put a frame's last samples into the wrong bits.
constexpr double kRateTolerance = 0.03;

// The sent line, one level per sent bit; idle (high) before the first frame and after the last.
class SentLine {
public:
    explicit SentLine(const std::string& bytes) : bytes_(bytes) {}

    std::uint64_t bits() const { return bytes_.size() * kFrameBits; }

    bool levelOfBit(std::uint64_t index) const {
        if (index >= bits())
            return true;
        const std::uint64_t bit = index % kFrameBits;
        if (bit == 0 || bit == kFrameBits - 1)
            return bit != 0;
        return ((static_cast<unsigned char>(bytes_[index / kFrameBits]) >> (bit - 1)) & 1U) != 0;
    }

    // The first bit from `index` on at which the line falls from high to low; bits() when none does.
    std::uint64_t nextFall(std::uint64_t index) const {
        while (index < bits() && !fallsAt(index))
            ++index;
        return index;
    }

private:
    bool fallsAt(std::uint64_t index) const { return !levelOfBit(index) && (index == 0 || levelOfBit(index - 1)); }

    const std::string& bytes_;
};

} // namespace

bool ratesAgree(std::uint32_t sentRate, std::uint32_t readRate) {
    const double difference = std::abs(static_cast<double>(readRate) - static_cast<double>(sentRate));
    return difference <= kRateTolerance * static_cast<double>(sentRate);
}

std::string receivedAt(const std::string& bytes, std::uint32_t sentRate, std::uint32_t readRate) {
    if (ratesAgree(sentRate, readRate))
        return bytes;
    if (readRate == 0)
        return "";
    // Whole units of time: a sent bit lasts 2 * readRate of them and a read bit 2 * sentRate, so that the middle
    // of a read bit falls on a unit too.
    const std::uint64_t sentBit = 2ULL * readRate;
    const std::uint64_t halfReadBit = sentRate;
    const SentLine line(bytes);
    std::string received;
    // The reader looks for a start bit from here on: at first the line's start, then each stop bit's middle.
    std::uint64_t lookingFrom = 0;
    for (;;) {
        const std::uint64_t startBit = line.nextFall((lookingFrom + sentBit - 1) / sentBit);
        if (startBit >= line.bits())
            return received;
        const std::uint64_t edge = startBit * sentBit;
        unsigned value = 0;
        // Data bit i is sampled 1.5 + i read bits after the edge.
        for (unsigned bit = 0; bit < kDataBits; ++bit)
            value |= static_cast<unsigned>(line.levelOfBit((edge + (3 + 2 * bit) * halfReadBit) / sentBit)) << bit;
        received.push_back(static_cast<char>(value));
        lookingFrom = edge + (2 * kFrameBits - 1) * halfReadBit;
    }
}

} // namespace sim
