#include "tests/support/SimulatorProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

extern char** environ;

namespace {

std::vector<char*> pointersTo(const std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (const std::string& text : strings)
        pointers.push_back(const_cast<char*>(text.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

struct SimulatorProcess::Child {
    void closeEnd(int end) {
        if (readEnds[end] >= 0)
            close(readEnds[end]);
        readEnds[end] = -1;
    }

    pid_t pid = -1;
    int readEnds[2] = {-1, -1};
};

SimulatorProcess::SimulatorProcess(const std::vector<std::string>& arguments, const Launch& launch)
    : child_(std::make_unique<Child>()) {
    int outputPipe[2];
    int errorPipe[2];
    if (pipe2(outputPipe, O_CLOEXEC) != 0 || pipe2(errorPipe, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    if (launch.narrowOutput)
        fcntl(outputPipe[0], F_SETPIPE_SZ, 4096);
    std::vector<std::string> argv{ESPTOOL_SIM_PATH};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> argvPointers = pointersTo(argv);
    std::vector<char*> environmentPointers = pointersTo(launch.environment);
    child_->pid = fork();
    if (child_->pid == 0) {
        dup2(outputPipe[1], STDOUT_FILENO);
        dup2(errorPipe[1], STDERR_FILENO);
        // Whatever the test was started with, the run meets the signals as a freshly started program.
        for (const int signal : {SIGHUP, SIGINT, SIGTERM, SIGPIPE})
            ::signal(signal, SIG_DFL);
        if (launch.prepareChild != nullptr)
            launch.prepareChild();
        execve(ESPTOOL_SIM_PATH, argvPointers.data(), environmentPointers.data());
        _exit(127);
    }
    close(outputPipe[1]);
    close(errorPipe[1]);
    child_->readEnds[0] = outputPipe[0];
    child_->readEnds[1] = errorPipe[0];
    if (child_->pid < 0)
        throw std::runtime_error("cannot start " ESPTOOL_SIM_PATH);
}

SimulatorProcess::~SimulatorProcess() {
    child_->closeEnd(0);
    child_->closeEnd(1);
    if (child_->pid > 0)
        waitpid(child_->pid, nullptr, 0);
}

bool SimulatorProcess::readSome() {
    int* readEnds = child_->readEnds;
    if (readEnds[0] < 0 && readEnds[1] < 0)
        return false;
    pollfd polled[2] = {{readEnds[0], POLLIN, 0}, {readEnds[1], POLLIN, 0}};
    if (poll(polled, 2, -1) < 0)
        return true;
    std::string* targets[2] = {&result_.output, &result_.errors};
    for (int i = 0; i < 2; ++i) {
        if (polled[i].revents == 0)
            continue;
        char buffer[512];
        const ssize_t count = read(readEnds[i], buffer, sizeof buffer);
        if (count > 0)
            targets[i]->append(buffer, static_cast<std::size_t>(count));
        else
            child_->closeEnd(i);
    }
    return true;
}

int SimulatorProcess::waitForExit() {
    int status = 0;
    waitpid(child_->pid, &status, 0);
    child_->pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void SimulatorProcess::kill() {
    stop(SIGKILL);
}

void SimulatorProcess::closeOutput() {
    child_->closeEnd(0);
}

void SimulatorProcess::stop(int signal) const {
    ::kill(child_->pid, signal);
}

std::vector<std::string> environmentOfThisProcess() {
    std::vector<std::string> variables;
    for (char** variable = environ; *variable != nullptr; ++variable)
        variables.emplace_back(*variable);
    return variables;
}
