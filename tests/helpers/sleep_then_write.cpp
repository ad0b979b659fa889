// sleep_then_write MILLISECONDS [TEXT [EXIT_STATUS]]: stays silent, then writes TEXT and ends with EXIT_STATUS.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

int main(int argc, char** argv) {
    std::this_thread::sleep_for(std::chrono::milliseconds(argc > 1 ? std::atol(argv[1]) : 0));
    if (argc > 2)
        std::fputs(argv[2], stdout);
    return argc > 3 ? std::atoi(argv[3]) : 0;
}
