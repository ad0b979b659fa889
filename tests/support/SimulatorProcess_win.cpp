#include "tests/support/SimulatorProcess.h"

#include "platform/CommandLine.h"
#include "platform/Handle_win.h"
#include "platform/SystemText_win.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <stdexcept>

namespace {

constexpr DWORD kWideOutput = 65536;
constexpr DWORD kNarrowOutput = 4096;
constexpr DWORD kReadSize = 512;

std::runtime_error lastError(const std::string& what) {
    return std::runtime_error(what + ": " + systemErrorText(::GetLastError()));
}

// One of the run's output streams, read with overlapped reads so that this side can wait on both at once,
// which anonymous pipes do not allow. At most one read is under way; it takes at most kReadSize bytes.
class Stream {
public:
    // The child's end, inheritable, with this side's end kept here.
    Handle open(DWORD bufferSize) {
        static std::atomic<unsigned> count{0};
        const std::wstring name = L"\\\\.\\pipe\\flashdock-simulator-" + std::to_wstring(::GetCurrentProcessId()) +
                                  L"-" + std::to_wstring(count++);
        const HANDLE readEnd =
            ::CreateNamedPipeW(name.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
                               PIPE_TYPE_BYTE | PIPE_WAIT, 1, 0, bufferSize, 0, nullptr);
        if (readEnd == INVALID_HANDLE_VALUE)
            throw lastError("CreateNamedPipe");
        pipe_ = Handle(readEnd);
        event_ = Handle(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
        SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
        const HANDLE writeEnd = ::CreateFileW(name.c_str(), GENERIC_WRITE, 0, &inheritable, OPEN_EXISTING, 0, nullptr);
        if (writeEnd == INVALID_HANDLE_VALUE)
            throw lastError("CreateFile of the pipe");
        return Handle(writeEnd);
    }

    bool isOpen() const { return pipe_.get() != nullptr; }
    HANDLE event() const { return event_.get(); }

    void startRead() {
        if (pending_ || !isOpen())
            return;
        overlapped_ = OVERLAPPED{};
        overlapped_.hEvent = event_.get();
        if (::ReadFile(pipe_.get(), buffer_, kReadSize, nullptr, &overlapped_) || ::GetLastError() == ERROR_IO_PENDING)
            pending_ = true;
        else
            pipe_ = Handle();
    }

    // Adds what a finished read brought; the end of the pipe closes it.
    void collect(std::string& target) {
        if (!pending_ || ::WaitForSingleObject(event_.get(), 0) != WAIT_OBJECT_0)
            return;
        pending_ = false;
        DWORD count = 0;
        if (::GetOverlappedResult(pipe_.get(), &overlapped_, &count, FALSE))
            target.append(buffer_, count);
        else
            pipe_ = Handle();
    }

    // A read under way is called off and waited for before the buffer it writes to may go.
    void close() {
        if (pending_) {
            ::CancelIoEx(pipe_.get(), &overlapped_);
            DWORD ignored = 0;
            ::GetOverlappedResult(pipe_.get(), &overlapped_, &ignored, TRUE);
            pending_ = false;
        }
        pipe_ = Handle();
    }

    ~Stream() { close(); }

private:
    Handle pipe_;
    Handle event_;
    OVERLAPPED overlapped_{};
    char buffer_[kReadSize];
    bool pending_ = false;
};

// Sorted by name, without regard to case, as the system keeps an environment.
std::string environmentBlock(std::vector<std::string> variables) {
    std::sort(variables.begin(), variables.end(), [](const std::string& a, const std::string& b) {
        return _stricmp(a.substr(0, a.find('=')).c_str(), b.substr(0, b.find('=')).c_str()) < 0;
    });
    std::string block;
    for (const std::string& variable : variables)
        block += variable + '\0';
    return block + '\0';
}

} // namespace

struct SimulatorProcess::Child {
    Handle process;
    Stream streams[2];
};

SimulatorProcess::SimulatorProcess(const std::vector<std::string>& arguments, const Launch& launch)
    : child_(std::make_unique<Child>()) {
    Handle outputEnd = child_->streams[0].open(launch.narrowOutput ? kNarrowOutput : kWideOutput);
    Handle errorEnd = child_->streams[1].open(kWideOutput);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = outputEnd.get();
    startup.hStdError = errorEnd.get();
    std::string commandLine = joinCommandLine(ESPTOOL_SIM_PATH, arguments);
    std::string environment = environmentBlock(launch.environment);
    PROCESS_INFORMATION started{};
    if (!::CreateProcessA(ESPTOOL_SIM_PATH, commandLine.data(), nullptr, nullptr, TRUE, 0, environment.data(), nullptr,
                          &startup, &started))
        throw lastError("cannot start " ESPTOOL_SIM_PATH);
    ::CloseHandle(started.hThread);
    child_->process = Handle(started.hProcess);
}

SimulatorProcess::~SimulatorProcess() {
    for (Stream& stream : child_->streams)
        stream.close();
    if (child_->process.get() != nullptr)
        ::WaitForSingleObject(child_->process.get(), INFINITE);
}

bool SimulatorProcess::readSome() {
    std::vector<HANDLE> events;
    for (Stream& stream : child_->streams) {
        stream.startRead();
        if (stream.isOpen())
            events.push_back(stream.event());
    }
    if (events.empty())
        return false;
    ::WaitForMultipleObjects(static_cast<DWORD>(events.size()), events.data(), FALSE, INFINITE);
    child_->streams[0].collect(result_.output);
    child_->streams[1].collect(result_.errors);
    return true;
}

int SimulatorProcess::waitForExit() {
    ::WaitForSingleObject(child_->process.get(), INFINITE);
    DWORD status = 0;
    ::GetExitCodeProcess(child_->process.get(), &status);
    child_->process = Handle();
    return static_cast<int>(status);
}

void SimulatorProcess::kill() {
    ::TerminateProcess(child_->process.get(), 1);
}

void SimulatorProcess::closeOutput() {
    child_->streams[0].close();
}

std::vector<std::string> environmentOfThisProcess() {
    std::vector<std::string> variables;
    for (char** variable = _environ; *variable != nullptr; ++variable)
        variables.emplace_back(*variable);
    return variables;
}
