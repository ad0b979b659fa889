// Appends its arguments, joined by blanks, as one line to "runs.log" in its working folder, so a test sees
// every run of a sequence in order; prints the same line, so the run has output, then a value for each of the
// three detection commands, as the flashing tool would. While a file "hold" is in its working folder, it does
// not end, so a test can act while the run is active.
#include <chrono>
#include <cstdio>
#include <thread>

namespace {
void writeArguments(std::FILE* out, int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        std::fprintf(out, i == 1 ? "%s" : " %s", argv[i]);
    std::fprintf(out, "\n");
}
} // namespace

int main(int argc, char** argv) {
    std::FILE* log = std::fopen("runs.log", "ab"); // lines end with LF alone on every system
    if (log == nullptr)
        return 1;
    writeArguments(log, argc, argv);
    writeArguments(stdout, argc, argv);
    std::printf("MAC: 02:00:00:00:00:01\nDetected flash size: 4MB\nChip ID: 0x00000001\n");
    std::fflush(stdout);
    while (std::FILE* hold = std::fopen("hold", "r")) {
        std::fclose(hold);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return std::fclose(log) == 0 ? 0 : 1;
}
