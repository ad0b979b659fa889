// write_bytes COUNT [EXIT_STATUS]: writes COUNT bytes of a known pattern to standard output as fast as the
// pipe takes them and exits at once, so most of the output is still in the pipe when the process has ended.
#include "tests/support/Pattern.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include <unistd.h>

int main(int argc, char** argv) {
    const long long count = argc > 1 ? std::atoll(argv[1]) : 0;
    // The pattern repeats every kPatternPeriod bytes, so one block serves for the whole output.
    const std::string block = patternBytes(0, kPatternPeriod * 256);
    for (long long written = 0; written < count;) {
        const size_t at = static_cast<size_t>(written % static_cast<long long>(kPatternPeriod));
        const size_t size = static_cast<size_t>(std::min<long long>(count - written, block.size() - at));
        const ssize_t n = ::write(STDOUT_FILENO, block.data() + at, size);
        if (n <= 0)
            return 1;
        written += n;
    }
    return argc > 2 ? std::atoi(argv[2]) : 0;
}
