#include "ReplacementFile.h"

#include "System.h"
#include "Text.h"
#include "platform/Handle_win.h"
#include "platform/SystemText_win.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cwchar>
#include <mutex>
#include <random>
#include <string>
#include <utility>

namespace fs = std::filesystem;

namespace sim {

namespace {

// Names tried before the folder counts as too full of them.
constexpr int kNameAttempts = 100;
constexpr std::size_t kRandomLetters = 6;

// The name of the file that the console's control handler removes. The handler runs on a thread of its own,
// at any time: the name stays in storage that outlives every run, and the guard keeps the handler from looking
// while a file is created but not yet recorded.
std::array<wchar_t, 32768> unfinishedFileName;
std::atomic<bool> unfinishedFileArmed{false};
std::mutex unfinishedFileGuard;

// The console's stopping events: Ctrl-C, Ctrl-Break, its window closed, the user logging off, shutdown. The guard
// stays taken, since the run ends right after, so that no file can be made once the handler has looked.
BOOL WINAPI removeUnfinishedFileAndStop(DWORD) {
    unfinishedFileGuard.lock();
    if (unfinishedFileArmed)
        ::DeleteFileW(unfinishedFileName.data());
    // Not handled: the next handler, the system's own, ends the run.
    return FALSE;
}

// The handler, in the console's list for as long as the object lives.
class ConsoleStopsRemoveTheFile {
public:
    ConsoleStopsRemoveTheFile() { ::SetConsoleCtrlHandler(removeUnfinishedFileAndStop, TRUE); }
    ~ConsoleStopsRemoveTheFile() { ::SetConsoleCtrlHandler(removeUnfinishedFileAndStop, FALSE); }
    ConsoleStopsRemoveTheFile(const ConsoleStopsRemoveTheFile&) = delete;
    ConsoleStopsRemoveTheFile& operator=(const ConsoleStopsRemoveTheFile&) = delete;
};

std::wstring randomLetters() {
    const wchar_t* const letters = L"abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    std::uniform_int_distribution<std::size_t> pick(0, std::wcslen(letters) - 1);
    std::wstring text;
    while (text.size() < kRandomLetters)
        text += letters[pick(random)];
    return text;
}

// The real tool opens the target only once the flash is read, and fails there when the file may not be written:
// one marked read-only, or one its access rules close to this user.
void refuseReadOnlyTarget(const fs::path& target) {
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return;
    bool refused = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    if (!refused) {
        // Opened for writing without being cut short, and closed at once.
        const HANDLE opened =
            ::CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (opened != INVALID_HANDLE_VALUE)
            ::CloseHandle(opened);
        else
            refused = ::GetLastError() == ERROR_ACCESS_DENIED;
    }
    if (refused)
        throw PermissionDenied(textOfPath(target));
}

} // namespace

struct ReplacementFile::Unfinished {
    explicit Unfinished(fs::path target) : target(std::move(target)), file(createFileOfItsOwn()) {}

    ~Unfinished() {
        file = Handle();
        if (!committed)
            ::DeleteFileW(temporary.c_str());
        unfinishedFileArmed = false;
    }

    // Shared for deleting, so that the control handler can remove the file while it is open here.
    Handle createFileOfItsOwn() {
        const std::lock_guard<std::mutex> guarded(unfinishedFileGuard);
        const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
        for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
            const fs::path candidate = folder / (L".esptool-sim-" + randomLetters());
            if (candidate.native().size() >= unfinishedFileName.size())
                throw failure(ERROR_FILENAME_EXCED_RANGE);
            const HANDLE created = ::CreateFileW(candidate.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                                                 CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (created != INVALID_HANDLE_VALUE) {
                temporary = candidate;
                std::copy(temporary.c_str(), temporary.c_str() + temporary.native().size() + 1,
                          unfinishedFileName.begin());
                unfinishedFileArmed = true;
                return Handle(created);
            }
            if (::GetLastError() != ERROR_FILE_EXISTS)
                throw failure(::GetLastError());
        }
        throw failure(ERROR_FILE_EXISTS);
    }

    FatalError failure(DWORD error) const {
        return FatalError("cannot write " + textOfPath(target) + ": " + systemErrorText(error));
    }

    fs::path target;
    // Before the file, so that the handler is in place while it is made and until it is gone.
    ConsoleStopsRemoveTheFile stops;
    fs::path temporary;
    Handle file;
    bool committed = false;
};

ReplacementFile::ReplacementFile(fs::path target) : unfinished_(std::make_unique<Unfinished>(std::move(target))) {}

ReplacementFile::~ReplacementFile() = default;

void ReplacementFile::write(const char* bytes, std::size_t count) {
    while (count > 0) {
        const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(count, MAXDWORD));
        DWORD written = 0;
        if (!::WriteFile(unfinished_->file.get(), bytes, piece, &written, nullptr) || written == 0)
            throw unfinished_->failure(::GetLastError());
        bytes += written;
        count -= written;
    }
}

void ReplacementFile::commit() {
    refuseReadOnlyTarget(unfinished_->target);
    if (!::CloseHandle(unfinished_->file.release()))
        throw unfinished_->failure(::GetLastError());
    if (!::MoveFileExW(unfinished_->temporary.c_str(), unfinished_->target.c_str(), MOVEFILE_REPLACE_EXISTING))
        throw unfinished_->failure(::GetLastError());
    unfinished_->committed = true;
}

} // namespace sim
