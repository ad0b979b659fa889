// linger_after_interrupt: a tool that takes its time over Ctrl-C, as one does that first closes its port and
// resets the board. Once started it writes its process id to the file "tool.pid" in its working folder, then
// waits. On SIGINT it makes the empty file "interrupted" there and goes on waiting, until a harder signal, the
// stop's next step, ends it. SIGALRM ends it after a minute, so that a test whose stop fails still ends.
#include <csignal>
#include <cstdio>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {
constexpr unsigned kLifetimeSeconds = 60;

// Under another name first, so that a reader never finds it half written.
bool writeWhole(const char* name, const std::string& content) {
    const std::string partial = std::string(name) + ".partial";
    std::FILE* file = std::fopen(partial.c_str(), "w");
    if (file == nullptr)
        return false;
    const bool written = std::fputs(content.c_str(), file) >= 0;
    return std::fclose(file) == 0 && written && std::rename(partial.c_str(), name) == 0;
}

// Only calls that are safe in a handler.
extern "C" void noteInterrupt(int) {
    const int marker = ::open("interrupted", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (marker >= 0)
        ::close(marker);
}
} // namespace

int main() {
    ::alarm(kLifetimeSeconds);
    struct sigaction interrupt{};
    interrupt.sa_handler = noteInterrupt;
    sigemptyset(&interrupt.sa_mask);
    ::sigaction(SIGINT, &interrupt, nullptr);
    if (!writeWhole("tool.pid", std::to_string(::getpid())))
        return 1;
    for (;;)
        ::pause();
}
