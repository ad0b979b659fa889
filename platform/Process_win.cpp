#include "platform/Process.h"

#include "platform/CommandLine.h"
#include "platform/SystemText_win.h"

#include <windows.h>

#include <vector>

namespace {
// A kernel handle closed when it goes away.
class Handle {
public:
    Handle() = default;
    explicit Handle(HANDLE handle) : handle_(handle) {}
    Handle(Handle&& other) noexcept : handle_(other.release()) {}
    Handle& operator=(Handle&& other) noexcept {
        reset(other.release());
        return *this;
    }
    ~Handle() { reset(nullptr); }

    HANDLE get() const { return handle_; }
    HANDLE release() {
        HANDLE handle = handle_;
        handle_ = nullptr;
        return handle;
    }

private:
    void reset(HANDLE handle) {
        if (handle_ != nullptr)
            ::CloseHandle(handle_);
        handle_ = handle;
    }
    HANDLE handle_ = nullptr;
};

std::string errorText(DWORD error) {
    char* text = nullptr;
    ::FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, error, 0, reinterpret_cast<LPSTR>(&text), 0, nullptr);
    std::string message = text != nullptr ? text : "system error " + std::to_string(error);
    ::LocalFree(text);
    while (!message.empty() && (message.back() == '\r' || message.back() == '\n' || message.back() == ' '))
        message.pop_back();
    return message;
}

EProcessStartError lastError() {
    return EProcessStartError(errorText(::GetLastError()));
}

struct Pipe {
    Handle readEnd;
    Handle writeEnd;
};

// Both ends are created inheritable; the parent's own end is then withheld from the child.
Pipe openPipe() {
    SECURITY_ATTRIBUTES attributes{sizeof(attributes), nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!::CreatePipe(&readEnd, &writeEnd, &attributes, 0))
        throw lastError();
    return {Handle(readEnd), Handle(writeEnd)};
}

void withholdFromChild(const Handle& handle) {
    ::SetHandleInformation(handle.get(), HANDLE_FLAG_INHERIT, 0);
}

// The program file to start. Naming it keeps the system from looking for a bare name anywhere but in the
// start directory (it would try the application's own folder first, then the search path).
std::wstring programFile(const std::string& commandLine, const std::string& startDirectory) {
    const std::vector<std::string> words = splitCommandLine(commandLine);
    if (words.empty() || words.front().empty())
        throw EProcessStartError("empty command line");
    const std::string& program = words.front();
    const bool bare = program.find_first_of("\\/:") == std::string::npos;
    if (!bare || startDirectory.empty())
        return wideText(program);
    return wideText(startDirectory + '\\' + program);
}
} // namespace

struct TProcess::Handles {
    Handle process;
    Handle output; // the parent's end of the child's standard output and error
    Handle input;  // the parent's end of the child's standard input: never written, held open
    bool ended = false;
    int32_t exitStatus = 0;
};

TProcess::TProcess() : handles_(std::make_unique<Handles>()) {}

TProcess::~TProcess() = default;

void TProcess::Execute() {
    const std::wstring program = programFile(CommandLine, CurrentDirectory);
    std::wstring commandLine = wideText(CommandLine); // handed over unchanged; the system wants it writable
    const std::wstring directory = wideText(CurrentDirectory);
    Pipe output = openPipe();
    Pipe input = openPipe();
    withholdFromChild(output.readEnd);
    withholdFromChild(input.writeEnd);

    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    startup.hStdInput = input.readEnd.get();
    startup.hStdOutput = output.writeEnd.get();
    startup.hStdError = output.writeEnd.get();
    PROCESS_INFORMATION started{};
    if (!::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                          directory.empty() ? nullptr : directory.c_str(), &startup, &started))
        throw lastError();
    ::CloseHandle(started.hThread);
    handles_->process = Handle(started.hProcess);
    handles_->output = std::move(output.readEnd);
    handles_->input = std::move(input.writeEnd);
}

bool TProcess::Running() {
    if (handles_->process.get() == nullptr || handles_->ended)
        return false;
    if (::WaitForSingleObject(handles_->process.get(), 0) == WAIT_TIMEOUT)
        return true;
    DWORD exitCode = 0;
    if (::GetExitCodeProcess(handles_->process.get(), &exitCode))
        handles_->exitStatus = static_cast<int32_t>(exitCode);
    handles_->ended = true;
    return false;
}

int32_t TProcess::NumBytesAvailable() {
    DWORD waiting = 0;
    if (!::PeekNamedPipe(handles_->output.get(), nullptr, 0, nullptr, &waiting, nullptr))
        return 0;
    return static_cast<int32_t>(waiting);
}

int32_t TProcess::Read(char* buffer, int32_t count) {
    DWORD n = 0;
    if (!::ReadFile(handles_->output.get(), buffer, static_cast<DWORD>(count), &n, nullptr))
        return 0;
    return static_cast<int32_t>(n);
}

int32_t TProcess::ExitStatus() const {
    return handles_->exitStatus;
}
