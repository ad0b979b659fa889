// Prints how its parent asked for its window to be shown: "hidden" when asked to hide it, "shown" otherwise.
#include <windows.h>

#include <cstdio>

int main() {
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    ::GetStartupInfoW(&startup);
    const bool hidden = (startup.dwFlags & STARTF_USESHOWWINDOW) != 0 && startup.wShowWindow == SW_HIDE;
    std::printf(hidden ? "hidden\n" : "shown\n");
    return 0;
}
