#include "platform/Process.h"

#include "platform/StopSteps.h"

#include "platform/CommandLine.h"
#include "platform/ProcessFolders_linux.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {
// Without a descriptor for the child's end, its end is looked for this often while nothing else wakes a wait;
// the end of the rest of a stopped child's group as well.
constexpr auto kChildEndPoll = std::chrono::milliseconds(20);

// A stop's steps, as a terminal's user takes them: Ctrl-C, then a request to end, then a kill.
constexpr std::array<int, 3> kStopSignals = {SIGINT, SIGTERM, SIGKILL};

// How a child that cannot become the tool ends, as a shell's command that cannot be run does.
constexpr int kCannotRun = 127;

// A file descriptor closed when it goes away.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(other.release()) {}
    Fd& operator=(Fd&& other) noexcept {
        reset(other.release());
        return *this;
    }
    ~Fd() { reset(-1); }

    int get() const { return fd_; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    void reset(int fd) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }
    int fd_ = -1;
};

std::string errorText(int error) {
    return std::generic_category().message(error);
}

struct Pipe {
    Fd readEnd;
    Fd writeEnd;
};

// Close-on-exec, so that no other child started meanwhile inherits an end and keeps the pipe open.
Pipe openPipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw EProcessStartError(errorText(errno));
    return {Fd(fds[0]), Fd(fds[1])};
}

// Everything the child needs between the fork and the exec, made beforehand: after the fork it may only make calls
// that a signal handler may make, which allocate nothing.
struct ChildSetup {
    const char* program;
    char* const* argv;
    char* const* envp;
    const char* directory;   // none: the child starts in this process's current directory
    int input;               // becomes the child's standard input
    int output;              // becomes its standard output and error
    pid_t parent;            // this process
    std::atomic<int>* error; // takes the error that keeps the child from becoming the tool
};

// Tells the parent why the child cannot become the tool, and ends the child.
[[noreturn]] void failInChild(const ChildSetup& setup) {
    setup.error->store(errno);
    ::_exit(kCannotRun);
}

// A descriptor that already has the number asked for keeps it, and only loses its close-on-exec.
bool redirect(int from, int to) {
    return from == to ? ::fcntl(to, F_SETFD, 0) == 0 : ::dup2(from, to) == to;
}

// The child hears a stop's signals whatever this program does with them: they are at their defaults and none is
// blocked. A signal this program handles is at its default too, so that no handler of ours can run in the child
// before the exec; one this program ignores stays ignored, as an exec leaves it.
bool resetSignals() {
    for (int signal = 1; signal < NSIG; ++signal) {
        struct sigaction current{};
        if (::sigaction(signal, nullptr, &current) != 0)
            continue; // not a signal a program may handle
        const bool stopSignal = std::find(kStopSignals.begin(), kStopSignals.end(), signal) != kStopSignals.end();
        if (stopSignal || (current.sa_handler != SIG_IGN && current.sa_handler != SIG_DFL)) {
            struct sigaction defaults{};
            defaults.sa_handler = SIG_DFL;
            ::sigaction(signal, &defaults, nullptr);
        }
    }
    sigset_t none;
    sigemptyset(&none);
    return ::sigprocmask(SIG_SETMASK, &none, nullptr) == 0;
}

// Between the fork and the exec, in the child. It is killed when the thread that started it ends: that is the
// runner's worker, which lives for the whole run, so the tool cannot outlive this program, however it ends. The
// parent is looked at once that is set up, since it may have ended before.
[[noreturn]] void becomeTheTool(const ChildSetup& setup) {
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != setup.parent)
        ::_exit(kCannotRun);
    // A process group of its own, so that a stop reaches the programs it starts as well.
    if (::setpgid(0, 0) != 0 || !resetSignals() || !redirect(setup.input, STDIN_FILENO) ||
        !redirect(setup.output, STDOUT_FILENO) || !redirect(setup.output, STDERR_FILENO) ||
        (setup.directory != nullptr && ::chdir(setup.directory) != 0))
        failInChild(setup);
    // A relative program path, a bare name included, is found in the start directory: execve never searches PATH.
    ::execve(setup.program, setup.argv, setup.envp);
    failInChild(setup);
}

// The child shares this process's memory until its exec, and this thread waits for it meanwhile, as posix_spawn
// does: a start copies nothing of a process however large, and the child's error is in `setup.error` on the return.
// Every signal is blocked on this thread meanwhile, so that none reaches the child before it has put its handlers
// back to the defaults.
pid_t forkChild(const ChildSetup& setup) {
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &previous);
    const pid_t pid = ::vfork();
    if (pid == 0)
        becomeTheTool(setup);
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return pid;
}

// The null-terminated array of C strings that execve takes for arguments and environment alike.
std::vector<char*> stringVector(std::vector<std::string>& strings) {
    std::vector<char*> vector;
    for (std::string& string : strings)
        vector.push_back(string.data());
    vector.push_back(nullptr);
    return vector;
}

// This process's environment with `overrides` in place of the variables of the same names.
std::vector<std::string> childEnvironment(const TEnvironmentOverrides& overrides) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        if (overrides.count(std::string(text.substr(0, text.find('=')))) == 0)
            entries.emplace_back(text);
    }
    for (const auto& [name, value] : overrides)
        entries.push_back(name + '=' + value);
    return entries;
}

// A descriptor that becomes readable when the child ends, where the kernel has pidfd_open (Linux 5.3 on);
// none otherwise.
Fd childEndDescriptor(pid_t pid) {
    return Fd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
}

// Whether a process of the group still runs. One that has ended no longer counts, though its parent has not
// collected its end yet: a stopped child's own children are collected by whoever adopts them, maybe never.
// Where the processes cannot be listed, the group counts as running.
bool groupRuns(pid_t group) {
    if (::kill(-group, 0) != 0 && errno == ESRCH)
        return false;
    const std::optional<std::vector<long>> processes = listedProcesses();
    return !processes || std::any_of(processes->begin(), processes->end(), [group](long pid) {
        const std::optional<ProcessStat> process = processStat(processFolder(pid));
        return process && process->group == group && !process->ended();
    });
}

// A child ended by a signal reports 128 plus the signal number, as shells do.
int32_t exitStatusOf(int waitStatus) {
    if (WIFEXITED(waitStatus))
        return WEXITSTATUS(waitStatus);
    return 128 + WTERMSIG(waitStatus);
}

int32_t termSignalOf(int waitStatus) {
    return WIFSIGNALED(waitStatus) ? WTERMSIG(waitStatus) : 0;
}
} // namespace

struct TProcess::Handles {
    // Held while the child is started, while its end is collected, and while its group is signalled: the
    // group's number is the child's process id, which the system may give to another process once the child's
    // end has been collected.
    std::mutex guard;
    pid_t pid = -1;
    Fd childEnd; // readable once the child has ended; none on kernels without pidfd_open
    Fd output;   // the parent's end of the child's standard output and error
    Fd input;    // the parent's end of the child's standard input: never written, held open
    bool ended = false;
    bool outputEnded = false;          // every writer has closed the output pipe and it is empty
    std::optional<int32_t> exitStatus; // none while the child runs, and when its end could not be read
    int32_t termSignal = 0;
    TStopSteps stop{kStopSignals.size()}; // over once the group has ended, or the run has given up on it

    void signalGroup(size_t step) const { ::kill(-pid, kStopSignals[step]); }

    // The leader counts until its end has been collected: till then its process id is the group's.
    bool groupEnded() const { return ended && !groupRuns(pid); }

    bool stopUnderWay() {
        const std::lock_guard<std::mutex> lock(guard);
        return stop.UnderWay();
    }
};

TProcess::TProcess() : handles_(std::make_unique<Handles>()) {}

TProcess::~TProcess() = default;

void TProcess::Execute() {
    std::vector<std::string> words = splitCommandLine(CommandLine);
    if (words.empty() || words.front().empty())
        throw EProcessStartError("empty command line");
    Pipe output = openPipe();
    Pipe input = openPipe();
    std::vector<char*> argv = stringVector(words);
    std::vector<std::string> environment = childEnvironment(EnvironmentOverrides);
    std::vector<char*> envp = stringVector(environment);
    std::atomic<int> childError{0};
    const ChildSetup setup{argv.front(),        argv.data(),
                           envp.data(),         CurrentDirectory.empty() ? nullptr : CurrentDirectory.c_str(),
                           input.readEnd.get(), output.writeEnd.get(),
                           ::getpid(),          &childError};
    const std::lock_guard<std::mutex> lock(handles_->guard);
    const pid_t pid = forkChild(setup);
    if (pid < 0)
        throw EProcessStartError(errorText(errno));
    if (const int error = childError.load()) {
        ::waitpid(pid, nullptr, 0);
        throw EProcessStartError(errorText(error));
    }
    handles_->pid = pid;
    handles_->childEnd = childEndDescriptor(pid);
    handles_->output = std::move(output.readEnd);
    handles_->input = std::move(input.writeEnd);
}

int64_t TProcess::ProcessId() const {
    return std::max<int64_t>(handles_->pid, 0);
}

bool TProcess::Running() {
    if (handles_->pid < 0 || handles_->ended)
        return false;
    const std::lock_guard<std::mutex> lock(handles_->guard);
    int waitStatus = 0;
    const pid_t result = ::waitpid(handles_->pid, &waitStatus, WNOHANG);
    if (result == 0 || (result < 0 && errno == EINTR))
        return true;
    // Any other failure means the child is gone without its status, as when another part of the program
    // collected it: it has ended, with no exit status to tell.
    if (result == handles_->pid) {
        handles_->exitStatus = exitStatusOf(waitStatus);
        handles_->termSignal = termSignalOf(waitStatus);
    }
    handles_->ended = true;
    return false;
}

int32_t TProcess::NumBytesAvailable() {
    int waiting = 0;
    if (::ioctl(handles_->output.get(), FIONREAD, &waiting) != 0)
        return 0;
    return waiting;
}

bool TProcess::WaitForOutput(std::chrono::milliseconds timeout) {
    Handles& handles = *handles_;
    const bool watchOutput = handles.output.get() >= 0 && !handles.outputEnded;
    const bool watchChild = handles.pid >= 0 && !handles.ended;
    // No descriptor tells of the end of a stopped child's group.
    const bool watchGroup = !watchChild && handles.stopUnderWay();
    if (!watchOutput && !watchChild && !watchGroup)
        return false;
    pollfd watched[2];
    nfds_t count = 0;
    if (watchOutput)
        watched[count++] = {handles.output.get(), POLLIN, 0};
    if (watchChild && handles.childEnd.get() >= 0)
        watched[count++] = {handles.childEnd.get(), POLLIN, 0};
    else if (watchChild || watchGroup)
        timeout = std::min(timeout, kChildEndPoll);
    if (::poll(watched, count, static_cast<int>(timeout.count())) <= 0 || !watchOutput)
        return false;
    if ((watched[0].revents & POLLIN) != 0)
        return true;
    // A hang-up with nothing left to read, or a pipe that can no longer be read: no more output comes.
    if (watched[0].revents != 0)
        handles.outputEnded = true;
    return false;
}

int32_t TProcess::Read(char* buffer, int32_t count) {
    for (;;) {
        const ssize_t n = ::read(handles_->output.get(), buffer, static_cast<size_t>(count));
        if (n >= 0)
            return static_cast<int32_t>(n);
        if (errno != EINTR)
            return 0;
    }
}

std::optional<int32_t> TProcess::ExitStatus() const {
    return handles_->exitStatus;
}

int32_t TProcess::TermSignal() const {
    return handles_->termSignal;
}

bool TProcess::Stop() {
    Handles& handles = *handles_;
    const std::lock_guard<std::mutex> lock(handles.guard);
    if (handles.pid < 0 || handles.ended || handles.stop.Begun())
        return false;
    handles.stop.Begin([&handles](size_t step) { handles.signalGroup(step); });
    return true;
}

TStopProgress TProcess::FollowUpStop() {
    Handles& handles = *handles_;
    const std::lock_guard<std::mutex> lock(handles.guard);
    return handles.stop.FollowUp([&handles] { return handles.groupEnded(); },
                                 [&handles](size_t step) { handles.signalGroup(step); });
}

// sigdescr_np, unlike strsignal, never translates its text and is safe on any thread.
std::string signalDescription(int32_t signal) {
    const char* description = ::sigdescr_np(signal);
    return description != nullptr ? description : "Unknown signal";
}
