// write_then_kill_self TEXT [SIGNAL]: writes TEXT, then ends itself by SIGNAL (9, SIGKILL, unless given), as a
// tool does that the system or a user kills.
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

int main(int argc, char** argv) {
    if (argc > 1 && ::write(STDOUT_FILENO, argv[1], std::strlen(argv[1])) < 0)
        return 1;
    std::raise(argc > 2 ? std::atoi(argv[2]) : SIGKILL);
    return 1;
}
