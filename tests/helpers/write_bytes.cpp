// write_bytes COUNT [EXIT_STATUS]: writes COUNT bytes of a known pattern to standard output in one go and
// exits at once, so most of the output is still in the pipe when the process has ended.
#include "tests/helpers/Pattern.h"

#include <cstdlib>
#include <string>

#include <unistd.h>

int main(int argc, char** argv) {
    const long count = argc > 1 ? std::atol(argv[1]) : 0;
    const std::string bytes = patternBytes(0, static_cast<size_t>(count));
    for (size_t written = 0; written < bytes.size();) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes.data() + written, bytes.size() - written);
        if (n <= 0)
            return 1;
        written += static_cast<size_t>(n);
    }
    return argc > 2 ? std::atoi(argv[2]) : 0;
}
