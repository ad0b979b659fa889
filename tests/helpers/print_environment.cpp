// Prints its environment, one variable a line, as it reached the child.
#include <cstdio>

int main(int, char**, char** environment) {
    for (char** variable = environment; *variable != nullptr; ++variable)
        std::printf("%s\n", *variable);
    return 0;
}
