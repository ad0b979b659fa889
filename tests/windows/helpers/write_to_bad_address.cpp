// Crashes at once: writes to address 0x105, as a use of a freed window once did under Wine.
#include <cstdint>
#include <cstdio>

int main() {
    std::printf("writing to 0x105\n");
    std::fflush(stdout);
    *reinterpret_cast<volatile std::uint32_t*>(std::uintptr_t{0x105}) = 1;
    return 0;
}
