// Crashes at once: writes to address 0x105, as a use of a freed window once did under Wine.
#include <cstdint>
#include <cstdio>

int main() {
    std::printf("writing to 0x105\n");
    std::fflush(stdout);
    // Read at run time, so that the compiler neither warns of nor removes the write.
    volatile std::uintptr_t address = 0x105;
    *reinterpret_cast<volatile std::uint32_t*>(address) = 1;
    return 0;
}
