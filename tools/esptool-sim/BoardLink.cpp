/*
 * Passes a finished run's effects to the board through two files in the chip's folder: the run's
 * side writes the flash mode and the reset request, the board's side reads the first and removes
 * the second. That removal is the answer the run polls for. The mode is noted before the reset is
 * asked for, because the board reads it while it starts.
 */
#include "BoardLink.h"

#include "ChipStore.h"
#include "System.h"
#include "Text.h"

#include <fstream>
#include <thread>

namespace fs = std::filesystem;

namespace sim {

namespace {

const char* const kResetRequest = "reset";
const char* const kFlashModeFile = "flash-mode";
const char* const kBoardCard = "board.txt";
const char* const kBoardLock = "board.lock";
constexpr auto kResetPoll = std::chrono::milliseconds(10);

bool writesAtZero(const Options& options) {
    for (const ImageToWrite& image : options.images)
        if (image.address == 0)
            return true;
    return false;
}

void writeFile(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::trunc);
    if (!(out << text) || !out.flush())
        throw FatalError("cannot write " + textOfPath(file));
}

// "keep" leaves the image's own header as it is.
void noteFlashMode(const fs::path& chipFolder, const Options& options) {
    const fs::path file = chipFolder / kFlashModeFile;
    // A command that neither erases nor writes at 0 leaves an earlier note as it was, since the
    // header it belongs to is still in the flash.
    if (options.command == Command::EraseFlash || (writesAtZero(options) && options.flashMode == "keep"))
        fs::remove(file);
    else if (writesAtZero(options))
        writeFile(file, options.flashMode + "\n");
}

void resetBoard(const fs::path& chipFolder) {
    const fs::path request = chipFolder / kResetRequest;
    writeFile(request, "");
    // A board that stops before it takes the request would otherwise hold the run here for ever;
    // at the deadline the run goes on without an error.
    const auto deadline = std::chrono::steady_clock::now() + kBoardResetWait;
    while (fs::exists(request) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(kResetPoll);
}

} // namespace

void tellBoardAfterRun(const PortLock& port, const Options& options) {
    const fs::path chipFolder = chipFolderOf(port.stateDirectory(), port.port());
    noteFlashMode(chipFolder, options);
    // With no board running nothing would remove the request, and the run would wait out the whole
    // deadline.
    if (options.hardReset && boardIsPresent(chipFolder))
        resetBoard(chipFolder);
}

bool resetRequested(const fs::path& chipFolder) {
    return fs::exists(chipFolder / kResetRequest);
}

void confirmReset(const fs::path& chipFolder) {
    fs::remove(chipFolder / kResetRequest);
}

std::optional<std::string> writtenFlashMode(const fs::path& chipFolder) {
    std::ifstream in(chipFolder / kFlashModeFile);
    std::string mode;
    // A missing file and an empty first line both count as no note, so the start goes by the
    // image's own header.
    if (!std::getline(in, mode) || mode.empty())
        return std::nullopt;
    return mode;
}

fs::path boardCardOf(const fs::path& chipFolder) {
    return chipFolder / kBoardCard;
}

fs::path boardLockOf(const fs::path& chipFolder) {
    return chipFolder / kBoardLock;
}

} // namespace sim
