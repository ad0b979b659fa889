#pragma once

// How long the simulated tool takes: as long as with a real board, that many times faster, or no time at all when
// tests ask for speed. A transfer lasts as long as its bytes take on the serial line at the run's baud rate.

#include <chrono>
#include <cstdint>
#include <string>

namespace sim {

// A speed-up of 0 means no waits.
class Pace {
public:
    Pace(double speedUp, std::uint32_t baud) : speedUp_(speedUp), baud_(baud) {}

    void pause(std::chrono::duration<double> duration) const;
    void transfer(std::uint64_t bytes) const;
    // "in 26.7 seconds (92.2 kbit/s)", the rate after `rateLabel` when there is one.
    std::string transferReport(std::uint64_t bytes, const std::string& rateLabel = "") const;

private:
    double transferSeconds(std::uint64_t bytes) const;
    double kilobitsPerSecond() const;

    double speedUp_;
    std::uint32_t baud_;
};

// The pace ESPTOOL_SIM_SPEED asks for: unset, a real board's; "instant", none; a whole number, that many times
// faster. A FatalError for anything else.
Pace paceFromEnvironment(std::uint32_t baud);

} // namespace sim
