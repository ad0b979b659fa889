// leave_background_child BYTES [EXIT_STATUS]: starts a background process that keeps standard output and
// error open while it sleeps for two minutes, prints that process's id on a line, writes BYTES bytes of the
// known pattern and exits, as a tool does that leaves a server running behind it.
#include "tests/support/Pattern.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <unistd.h>

int main(int argc, char** argv) {
    const pid_t background = ::fork();
    if (background == 0) {
        std::this_thread::sleep_for(std::chrono::minutes(2));
        ::_exit(0);
    }
    if (background < 0)
        return 1;
    std::printf("%d\n", static_cast<int>(background));
    const std::string bytes = patternBytes(0, argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 0);
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    return argc > 2 ? std::atoi(argv[2]) : 0;
}
