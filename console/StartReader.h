#pragma once

#include "console/LineBreaks.h"

#include <chrono>
#include <optional>
#include <string_view>

// What a board's first output after a reset says about its start: the ESP8266's boot ROM prints one line,
// " ets Jan  8 2013,rst cause:2, boot mode:(3,6)", whose boot mode tells how the strapping pins were set, then,
// starting from flash, the lines of the image's load, then the firmware's own output. Bytes in, no window and
// no port involved.
enum class StartVerdict {
    Started,            // a start from flash (boot mode 3), its load lines, and no second start
    DownloadMode,       // boot mode 1: GPIO0 was low at reset, so the board waits for a flasher
    CannotReadFirmware, // "csum err", "ets_main.c", "flash read err", "error magic!", "backup boot failed"
    CrashLoop,          // the board starts again and again, or the firmware's exceptions repeat
    Gpio15High,         // boot mode 4 to 7: GPIO15 was high at reset
    Silent,             // nothing read but blanks, line breaks and the NUL or 0xFF bytes of a line settling
    Unrecognised,       // output, but no start in it: noise, as at another rate, or lines of an unknown shape
};

// Reads the output as it streams in, chunk by chunk, whatever the chunk boundaries, and tells at any moment
// whether its verdict is clear. Times are those since listening began, as the caller's clock gives them; the
// reader keeps no clock, so that the same bytes at the same times always give the same verdict.
//
// How the output is read:
// - A line ends at CR or LF, and also at every byte that no text line holds (other control bytes, and bytes of
//   0x80 and above, which a wrong rate makes of most bytes), so that noise never hides a line that follows it.
// - Each line with the ROM's "boot mode:(" is a start. The markers of a failure, of a crash and of a start count
//   as soon as they have arrived, before their line ends, since the ROM may print its last line and stop.
//
// When the verdict is clear:
// - at once, at the first line that decides it: a start in boot mode 1 (DownloadMode) or 4 to 7 (Gpio15High);
//   a failure marker (CannotReadFirmware); a second start from flash, or a second crash marker ("Fatal
//   exception", "Exception (", "Soft WDT reset"), for CrashLoop. The first decision stays, whatever follows.
// - Started: after one start from flash, its load lines ("load 0x...") and no crash marker, once either
//   kFirmwareLinesAfterLoad lines of other output than the ROM's and the boot loader's have followed the load
//   lines, or nothing has been read for kQuietAfterLoad.
// - Silent and Unrecognised are never clear while listening: more may come. verdictSoFar() gives them.
class StartReader {
public:
    using Time = std::chrono::milliseconds;

    // A start whose output stops this long after its load lines has started its firmware: a crash comes sooner.
    static constexpr Time kQuietAfterLoad{500};
    // Lines of the firmware's own after which a start counts as done, however busy its output.
    static constexpr int kFirmwareLinesAfterLoad = 3;

    StartReader();

    // The chunk that arrived `at`.
    void add(std::string_view chunk, Time at);
    // The verdict when it is clear at `now`; nothing while it is not.
    std::optional<StartVerdict> clearVerdict(Time now) const;
    // What the output read so far shows, clear or not, for when listening ends (or goes on after saying that
    // nothing came): the decided verdict; else a crash seen once is a CrashLoop; else a start from flash with
    // its load lines is Started; else Unrecognised, or Silent when nothing meaningful came.
    StartVerdict verdictSoFar() const;

private:
    // The markers a line holds that have not counted yet: the open line is looked at after every chunk.
    struct LineMarks {
        bool start = false;
        bool failure = false;
        bool crash = false;
        bool any() const { return start || failure || crash; }
    };

    void readMarkers(std::string_view line);
    void readLine(std::string_view line);
    void noteStart(int bootMode);
    void noteCrash();
    void decide(StartVerdict verdict);
    bool startedFromFlash() const;

    LineScanner lines_;
    LineMarks openLineMarks_;
    std::optional<StartVerdict> decided_;
    bool meaningfulBytes_ = false;
    Time lastByteAt_{0};
    int startsFromFlash_ = 0;
    int crashes_ = 0;
    bool loaded_ = false;   // the latest start from flash has printed a load line
    int firmwareLines_ = 0; // lines of the firmware's own since the latest start's load lines
};
