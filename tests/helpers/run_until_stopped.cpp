// run_until_stopped writes|hangs [IGNORED [GRANDCHILD_IGNORED]]: a tool that runs until a signal ends it. It
// prints "tool PID", then either writes numbered lines ("line 0", "line 1", ...) as fast as they are read, or
// waits. IGNORED lists the signals it ignores, by number with commas between ("2,15"; "-" for none). With
// GRANDCHILD_IGNORED it first starts a child of its own in its process group, which ignores those signals,
// prints "grandchild PID" and waits. Each prints its line once its signals are set. On SIGINT the tool says
// "interrupted" before that signal ends it, as Python's esptool does on Ctrl-C, unless it started with SIGINT
// ignored. Whatever it ignores, SIGALRM
// ends each of them after a minute, so that a test whose stop fails still ends.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include <unistd.h>

namespace {
void say(const std::string& text) {
    if (::write(STDOUT_FILENO, text.data(), text.size()) < 0)
        std::_Exit(1);
}

extern "C" void sayInterruptedThenEnd(int signal) {
    const char text[] = "interrupted\n";
    [[maybe_unused]] const ssize_t written = ::write(STDOUT_FILENO, text, sizeof text - 1);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void ignoreSignals(const std::string& numbers) {
    std::istringstream list(numbers);
    for (std::string number; std::getline(list, number, ',');)
        if (number != "-")
            std::signal(std::atoi(number.c_str()), SIG_IGN);
}

constexpr unsigned kLifetimeSeconds = 60;

[[noreturn]] void waitUntilEnded() {
    for (;;)
        ::pause();
}
} // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return 2;
    if (argc > 3) {
        const pid_t grandchild = ::fork();
        if (grandchild == 0) {
            ::alarm(kLifetimeSeconds);
            ignoreSignals(argv[3]);
            say("grandchild " + std::to_string(::getpid()) + "\n");
            waitUntilEnded();
        }
        if (grandchild < 0)
            return 1;
    }
    ::alarm(kLifetimeSeconds);
    // Python takes Ctrl-C only when the interrupt was not ignored at its start.
    if (std::signal(SIGINT, sayInterruptedThenEnd) == SIG_IGN)
        std::signal(SIGINT, SIG_IGN);
    ignoreSignals(argc > 2 ? argv[2] : "-");
    say("tool " + std::to_string(::getpid()) + "\n");
    if (std::strcmp(argv[1], "writes") != 0)
        waitUntilEnded();
    for (long line = 0;; ++line)
        say("line " + std::to_string(line) + "\n");
}
