// bench_tool: stands in for esptool.exe in window-figures.sh. Whatever its arguments, it prints a write_flash
// as esptool 3 and 4 print it into a pipe, one "Writing at 0x...... (NN %)" line per update, with as many
// updates as make BENCH_TOOL_BYTES bytes of output, as fast as the pipe takes them; or, with
// BENCH_TOOL_SILENT_MS set, it prints nothing for that long; or, with BENCH_TOOL_PROGRAM set, it runs that
// program with its own arguments, output and standard streams, and ends with its exit status. It notes the
// monotonic clock, in nanoseconds, when it starts and just before it ends, in the files "started" and "exited"
// of the folder BENCH_TOOL_MARKS.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {
constexpr const char* kHeader = "esptool.py v4.12.0\n"
                                "Serial port /dev/ttyUSB0\n"
                                "Connecting....\n"
                                "Detecting chip type... ESP8266\n"
                                "Chip is ESP8266EX\n"
                                "Features: WiFi\n"
                                "Crystal is 26MHz\n"
                                "MAC: 18:fe:34:db:c0:7e\n"
                                "Uploading stub...\n"
                                "Running stub...\n"
                                "Stub running...\n"
                                "Configuring flash size...\n"
                                "Flash will be erased from 0x00000000 to 0x00ffffff...\n"
                                "Compressed 16777216 bytes to 16777301...\n";
constexpr const char* kTrailer = "Wrote 16777216 bytes (16777301 compressed) at 0x00000000 in 1456.2 seconds "
                                 "(effective 92.2 kbit/s)...\n"
                                 "Hash of data verified.\n"
                                 "\n"
                                 "Leaving...\n"
                                 "Hard resetting via RTS pin...\n";
constexpr std::size_t kWriteSize = 64 * 1024;
constexpr unsigned long kBlockSize = 0x4000;
constexpr unsigned long kFlashSize = 16 * 1024 * 1024;

long long environmentNumber(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::atoll(value) : 0;
}

// Written whole under another name first, so a reader never sees half a mark.
void noteTime(const char* name) {
    const char* folder = std::getenv("BENCH_TOOL_MARKS");
    if (!folder)
        return;
    const std::string path = std::string(folder) + "/" + name;
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    if (FILE* file = std::fopen((path + ".new").c_str(), "w")) {
        std::fprintf(file, "%lld\n", static_cast<long long>(std::chrono::nanoseconds(now).count()));
        std::fclose(file);
        std::rename((path + ".new").c_str(), path.c_str());
    }
}

bool writeAll(const std::string& bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t written = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
        if (written <= 0)
            return false;
        done += static_cast<std::size_t>(written);
    }
    return true;
}

bool printProgress(long long size) {
    std::string pending = kHeader;
    long long printed = 0;
    char line[64];
    for (unsigned long update = 0; printed + static_cast<long long>(pending.size()) < size; ++update) {
        const long long percent = 100 * (printed + static_cast<long long>(pending.size())) / size;
        std::snprintf(line, sizeof line, "Writing at 0x%08lx... (%lld %%)\n", update * kBlockSize % kFlashSize,
                      percent);
        pending += line;
        if (pending.size() >= kWriteSize) {
            if (!writeAll(pending))
                return false;
            printed += static_cast<long long>(pending.size());
            pending.clear();
        }
    }
    return writeAll(pending + kTrailer);
}
// The program's exit status; 1 when it cannot be started or does not exit.
int runProgram(const char* program, char** argv) {
    argv[0] = const_cast<char*>(program);
    pid_t pid = 0;
    int status = 0;
    if (posix_spawn(&pid, program, nullptr, nullptr, argv, environ) != 0 || ::waitpid(pid, &status, 0) != pid)
        return 1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
} // namespace

int main(int, char** argv) {
    noteTime("started");
    int status = 0;
    if (const char* program = std::getenv("BENCH_TOOL_PROGRAM"))
        status = runProgram(program, argv);
    else if (const long long silence = environmentNumber("BENCH_TOOL_SILENT_MS"))
        std::this_thread::sleep_for(std::chrono::milliseconds(silence));
    else
        status = printProgress(environmentNumber("BENCH_TOOL_BYTES")) ? 0 : 1;
    noteTime("exited");
    return status;
}
