// write_timestamps COUNT INTERVAL_MS: writes the monotonic clock, in nanoseconds, COUNT times, one line
// each, and stays idle for INTERVAL_MS after each, so the reader can tell how late each line reached it.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 0;
    const auto interval = std::chrono::milliseconds(argc > 2 ? std::atol(argv[2]) : 0);
    for (int i = 0; i < count; ++i) {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        std::printf("%lld\n", static_cast<long long>(std::chrono::nanoseconds(now).count()));
        std::fflush(stdout);
        std::this_thread::sleep_for(interval);
    }
    return 0;
}
