// write_then_wait_for_input TEXT: writes TEXT, then runs until its standard input ends, which happens
// only when the process that started it has closed its end of the pipe or has gone.
#include <cstdio>

#include <unistd.h>

int main(int argc, char** argv) {
    if (argc > 1) {
        std::fputs(argv[1], stdout);
        std::fflush(stdout);
    }
    char byte;
    while (::read(STDIN_FILENO, &byte, 1) > 0) {
    }
    return 0;
}
