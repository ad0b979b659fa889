#include "platform/Process.h"

#include "platform/CommandLine.h"
#include "platform/Handle_win.h"
#include "platform/StopSteps.h"
#include "platform/SystemText_win.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <mutex>
#include <vector>

namespace {
// The exit code of a child terminated by a stop: the one a console program ended by Ctrl-C reports.
constexpr UINT kStoppedExitCode = STATUS_CONTROL_C_EXIT;

// An anonymous pipe cannot be waited on: it is looked at this often, with the child's end waited for in
// between.
constexpr auto kPipeLookInterval = std::chrono::milliseconds(2);

// Nor can the end of the processes that a stopped child started: their job is looked at this often.
constexpr auto kJobEndLookInterval = std::chrono::milliseconds(20);

EProcessStartError lastError() {
    return EProcessStartError(systemErrorText(::GetLastError()));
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
// The name of an environment entry "NAME=value"; the hidden entries of drive directories begin with "=".
std::wstring nameOf(const std::wstring& entry) {
    return entry.substr(0, entry.find(L'=', 1));
}

// Orders environment entries by name, as Windows compares names: without regard to case.
int compareNames(const std::wstring& a, const std::wstring& b) {
    return _wcsicmp(nameOf(a).c_str(), nameOf(b).c_str());
}

// This process's environment with `overrides` in place of the variables of the same names, as the block
// that CreateProcessW takes: sorted by name, each entry ended by a NUL, and one more NUL at the end.
std::wstring environmentBlock(const TEnvironmentOverrides& overrides) {
    std::vector<std::wstring> entries;
    for (const auto& [name, value] : overrides)
        entries.push_back(wideText(name) + L'=' + wideText(value));
    const size_t overridden = entries.size();
    wchar_t* current = ::GetEnvironmentStringsW();
    for (const wchar_t* entry = current; entry != nullptr && *entry != L'\0'; entry += std::wcslen(entry) + 1) {
        if (std::none_of(entries.begin(), entries.begin() + overridden,
                         [entry](const std::wstring& other) { return compareNames(other, entry) == 0; }))
            entries.emplace_back(entry);
    }
    ::FreeEnvironmentStringsW(current);
    std::sort(entries.begin(), entries.end(),
              [](const std::wstring& a, const std::wstring& b) { return compareNames(a, b) < 0; });
    std::wstring block;
    for (const std::wstring& entry : entries)
        block += entry + L'\0';
    return block + L'\0';
}
// The run's job, to which every process that the child starts belongs, so that a stop can end them all. With this
// limit the system ends them all when the last handle to the job closes: when the process object goes, or with this
// program, however it ends. None when the system refuses the child a job, as when this program runs in a job of its
// own that forbids one: the child then runs without.
Handle jobHolding(const Handle& process) {
    Handle job(::CreateJobObjectW(nullptr, nullptr));
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (job.get() == nullptr ||
        !::SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof(limits)) ||
        !::AssignProcessToJobObject(job.get(), process.get()))
        return Handle();
    return job;
}

// How many processes of the job still run; none when that cannot be read.
DWORD activeProcesses(const Handle& job) {
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting{};
    if (!::QueryInformationJobObject(job.get(), JobObjectBasicAccountingInformation, &accounting, sizeof(accounting),
                                     nullptr))
        return 0;
    return accounting.ActiveProcesses;
}

// A Ctrl-Break to the child's process group. The event reaches only processes on the console of the one that
// sends it: a program without a console, such as the window, borrows the child's for the call.
void sendBreak(DWORD group) {
    if (::GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, group) || !::AttachConsole(group))
        return;
    ::GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, group);
    ::FreeConsole();
}
} // namespace

struct TProcess::Handles {
    // Held while the child is started, while its end is read and while it is stopped, which may happen on
    // another thread.
    std::mutex guard;
    Handle process;
    DWORD processId = 0;
    Handle job;    // none when the child runs without one
    Handle output; // the parent's end of the child's standard output and error
    Handle input;  // the parent's end of the child's standard input: never written, held open
    bool ended = false;
    bool outputEnded = false;          // every writer has closed the output pipe and it is empty
    std::optional<int32_t> exitStatus; // none while the child runs, and when its end could not be read
    TStopSteps stop{2}; // a Ctrl-Break, then termination; over once the child has ended or is given up on

    bool stopUnderWay() {
        const std::lock_guard<std::mutex> lock(guard);
        return stop.UnderWay();
    }

    // A child that the break does not reach is terminated after the grace all the same, with all it started.
    void takeStopStep(size_t step) const {
        if (step == 0)
            sendBreak(processId);
        else if (job.get() != nullptr)
            ::TerminateJobObject(job.get(), kStoppedExitCode);
        else
            ::TerminateProcess(process.get(), kStoppedExitCode);
    }

    // The child has ended, and so has every process it started, as far as its job tells.
    bool allEnded() const {
        return ::WaitForSingleObject(process.get(), 0) != WAIT_TIMEOUT &&
               (job.get() == nullptr || activeProcesses(job) == 0);
    }
};

TProcess::TProcess() : handles_(std::make_unique<Handles>()) {}

TProcess::~TProcess() = default;

void TProcess::Execute() {
    const std::wstring program = programFile(CommandLine, CurrentDirectory);
    std::wstring commandLine = wideText(CommandLine); // handed over unchanged; the system wants it writable
    const std::wstring directory = wideText(CurrentDirectory);
    // Without overrides the child inherits this process's environment as it is.
    std::wstring environment = EnvironmentOverrides.empty() ? std::wstring() : environmentBlock(EnvironmentOverrides);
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
    const std::lock_guard<std::mutex> lock(handles_->guard);
    // A process group of its own, so that a stop's Ctrl-Break reaches the child and what it starts, and no
    // other program on this console. Suspended until it is in its job, so that nothing it starts escapes the job.
    if (!::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                          CREATE_UNICODE_ENVIRONMENT | CREATE_NEW_PROCESS_GROUP | CREATE_SUSPENDED,
                          environment.empty() ? nullptr : environment.data(),
                          directory.empty() ? nullptr : directory.c_str(), &startup, &started))
        throw lastError();
    const Handle thread(started.hThread);
    Handle process(started.hProcess);
    Handle job = jobHolding(process);
    if (::ResumeThread(thread.get()) == static_cast<DWORD>(-1)) {
        const EProcessStartError error = lastError();
        ::TerminateProcess(process.get(), 1);
        throw error;
    }
    handles_->process = std::move(process);
    handles_->processId = started.dwProcessId;
    handles_->job = std::move(job);
    handles_->output = std::move(output.readEnd);
    handles_->input = std::move(input.writeEnd);
}

int64_t TProcess::ProcessId() const {
    return handles_->processId;
}

bool TProcess::Running() {
    if (handles_->process.get() == nullptr || handles_->ended)
        return false;
    const std::lock_guard<std::mutex> lock(handles_->guard);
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

bool TProcess::WaitForOutput(std::chrono::milliseconds timeout) {
    Handles& handles = *handles_;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const bool watchOutput = handles.output.get() != nullptr && !handles.outputEnded;
        const bool watchChild = handles.process.get() != nullptr && !handles.ended;
        // No handle tells of the end of the rest of a stopped child's job.
        const bool watchJob = !watchChild && handles.stopUnderWay();
        if (watchOutput) {
            DWORD waiting = 0;
            if (::PeekNamedPipe(handles.output.get(), nullptr, 0, nullptr, &waiting, nullptr)) {
                if (waiting > 0)
                    return true;
            } else if (::GetLastError() == ERROR_BROKEN_PIPE) {
                handles.outputEnded = true;
                return false;
            }
        }
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || (!watchOutput && !watchChild && !watchJob))
            return false;
        const auto step = watchOutput ? std::min(left, kPipeLookInterval)
                          : watchJob  ? std::min(left, kJobEndLookInterval)
                                      : left;
        if (!watchChild)
            ::Sleep(static_cast<DWORD>(step.count()));
        else if (::WaitForSingleObject(handles.process.get(), static_cast<DWORD>(step.count())) != WAIT_TIMEOUT)
            return false;
    }
}

int32_t TProcess::Read(char* buffer, int32_t count) {
    DWORD n = 0;
    if (!::ReadFile(handles_->output.get(), buffer, static_cast<DWORD>(count), &n, nullptr))
        return 0;
    return static_cast<int32_t>(n);
}

std::optional<int32_t> TProcess::ExitStatus() const {
    return handles_->exitStatus;
}

bool TProcess::Stop() {
    Handles& handles = *handles_;
    const std::lock_guard<std::mutex> lock(handles.guard);
    if (handles.process.get() == nullptr || handles.ended || handles.stop.Begun())
        return false;
    handles.stop.Begin([&handles](size_t step) { handles.takeStopStep(step); });
    return true;
}

TStopProgress TProcess::FollowUpStop() {
    Handles& handles = *handles_;
    const std::lock_guard<std::mutex> lock(handles.guard);
    return handles.stop.FollowUp([&handles] { return handles.allEnded(); },
                                 [&handles](size_t step) { handles.takeStopStep(step); });
}

// Windows ends no program by a signal: one that is killed ends with the exit code its killer gave.
int32_t TProcess::TermSignal() const {
    return 0;
}

std::string signalDescription(int32_t) {
    return "Unknown signal";
}
