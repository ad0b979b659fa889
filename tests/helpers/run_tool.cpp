// run_tool PROGRAM [ARGUMENT...]: runs PROGRAM with its arguments through the command runner on this program's main
// thread, as Flashdock's worker runs its tool, and copies the tool's output to standard output as it comes. Tests
// kill this program while the tool runs, as a crash or the loss of its display ends Flashdock, skipping its
// clean-up. Ends with the tool's exit status.
#include "platform/CommandLine.h"
#include "runner/ShellCommandRunner.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 2)
        return 2;
    TShellCommandRunner runner;
    runner.CommandLine = joinCommandLine(argv[1], std::vector<std::string>(argv + 2, argv + argc));
    std::cout << std::unitbuf;
    return runner.Run(&std::cout, true);
}
