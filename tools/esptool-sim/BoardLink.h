#pragma once

// How the tool's runs and a simulated board on the same port meet: through files in the chip's folder, since a
// run and the board are separate processes and the board's device carries only what the board prints.
//   board.lock   locked by the running board for its whole life; the system lets go however it ends
//   board.txt    what the board is: its device and the rates it prints at; removed when it stops
//   reset        a run's hard reset, there until the board has reset
//   flash-mode   the flash mode the last write at 0x0 asked for, which the real tool writes into the image's
//                header; the simulator keeps the image's bytes as they are and notes the mode here instead

#include "Arguments.h"
#include "PortLock.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace sim {

// How long a run waits for a running board to take its reset: far longer than the board's round of looking.
constexpr auto kBoardResetWait = std::chrono::seconds(3);

// After a run that succeeded: notes the flash mode of a write at 0x0, or forgets it after an erase; then, for a
// run that ends with a hard reset, resets the board running on the port, if one does, and waits until it has
// printed its start, or for kBoardResetWait at most.
void tellBoardAfterRun(const PortLock& port, const Options& options);

// The board's side.
bool resetRequested(const std::filesystem::path& chipFolder);
void confirmReset(const std::filesystem::path& chipFolder);
std::optional<std::string> writtenFlashMode(const std::filesystem::path& chipFolder);
std::filesystem::path boardCardOf(const std::filesystem::path& chipFolder);

// A running board's hold on the chip in `chipFolder`, for as long as the object lives. POSIX only, as the board
// is. Throws a FatalError when another board holds it.
class BoardPresence {
public:
    explicit BoardPresence(const std::filesystem::path& chipFolder);
    ~BoardPresence();
    BoardPresence(const BoardPresence&) = delete;
    BoardPresence& operator=(const BoardPresence&) = delete;

private:
    int descriptor_;
};

// Whether a board holds the chip in `chipFolder` now. Each system defines it.
bool boardIsPresent(const std::filesystem::path& chipFolder);

// The file a board's presence is held on.
std::filesystem::path boardLockOf(const std::filesystem::path& chipFolder);

} // namespace sim
