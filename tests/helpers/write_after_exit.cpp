// write_after_exit TEXT: exits at once, leaving behind a process that holds the same output and writes TEXT to
// it shortly after this one has ended and its parent has collected it, then ends too; as a tool whose
// background process has a last word.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>

#include <unistd.h>

namespace {
// Short beside the time the runner still listens after the child's end, so that the text comes within it.
constexpr auto kAfterTheEnd = std::chrono::milliseconds(30);

// Until then the process is a zombie, which kill still finds. Not for ever: this process must not outlive a
// test that went wrong by long.
void waitUntilCollected(pid_t process) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while ((::kill(process, 0) == 0 || errno != ESRCH) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}
} // namespace

int main(int argc, char** argv) {
    const pid_t parent = ::getpid();
    const pid_t background = ::fork();
    if (background < 0)
        return 1;
    if (background > 0)
        return 0;
    waitUntilCollected(parent);
    std::this_thread::sleep_for(kAfterTheEnd);
    if (argc > 1 && ::write(STDOUT_FILENO, argv[1], std::strlen(argv[1])) < 0)
        return 1;
    return 0;
}
