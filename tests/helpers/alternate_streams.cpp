// alternate_streams LINES: writes numbered lines to standard output and standard error in turn, each
// written out at once, so their order in a merged pipe is the order written.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

int main(int argc, char** argv) {
    const int lines = argc > 1 ? std::atoi(argv[1]) : 0;
    for (int i = 0; i < lines; ++i) {
        const bool toError = i % 2 == 1;
        const std::string line = std::to_string(i) + (toError ? " stderr\n" : " stdout\n");
        if (::write(toError ? STDERR_FILENO : STDOUT_FILENO, line.data(), line.size()) < 0)
            return 1;
    }
    return 0;
}
