// write_then_sleep TEXT MILLISECONDS: writes TEXT, then stays silent for MILLISECONDS and ends with status 0, as
// a tool does whose board stops answering.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

int main(int argc, char** argv) {
    if (argc > 1) {
        std::fputs(argv[1], stdout);
        std::fflush(stdout);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(argc > 2 ? std::atol(argv[2]) : 0));
    return 0;
}
