#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QLatin1String>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

// What each run of the flashing tool is, stated once: its mode, the tool's subcommand, and for the detection
// steps the value the run reports and the caption the window shows it in.

// The operation of the current run; it decides what the window reads from the run's output. An enum, so that
// a misspelt mode fails to compile instead of quietly switching off the bar or a value.
enum class RunMode { None, Flash, Erase, Backup, MacAddress, FlashSize, ChipId };

struct RunModeFacts {
    RunMode mode;
    QLatin1String tag;        // the mode's name in the console state ("flash", "mac", ...)
    QLatin1String subcommand; // the tool's command for it
    bool readsProgress;       // the tool reports a percentage while it runs
    bool atChosenRate;        // the tool moves the whole flash or image at the rate the user chose
};

inline constexpr std::array<RunModeFacts, 7> kRunModes = {{
    {RunMode::None, QLatin1String(""), QLatin1String(""), false, false},
    {RunMode::Flash, QLatin1String("flash"), QLatin1String("write_flash"), true, true},
    {RunMode::Erase, QLatin1String("erase"), QLatin1String("erase_flash"), false, false},
    {RunMode::Backup, QLatin1String("backup"), QLatin1String("read_flash"), true, true},
    {RunMode::MacAddress, QLatin1String("mac"), QLatin1String("read_mac"), false, false},
    {RunMode::FlashSize, QLatin1String("flashsize"), QLatin1String("flash_id"), false, false},
    {RunMode::ChipId, QLatin1String("chipid"), QLatin1String("chip_id"), false, false},
}};

const RunModeFacts& factsOf(RunMode mode);
QByteArray subcommandOf(RunMode mode);

// A step of the detection chain: the fact one run reports, where the tool prints it and how the window
// shows it. In chain order: MAC address, flash size, chip ID.
struct DetectionStep {
    RunMode mode;
    qsizetype valueLine;        // where esptool 2.x prints the value, counted from 0
    QLatin1String caption;      // before the value on that line
    QLatin1String key;          // the caption without its blank, which later releases follow with any blanks
    QLatin1String unit;         // after the value in the tool's output and in the label, not part of the value
    QLatin1String labelPrefix;  // before the value in its caption; a copy to the clipboard drops it by its length
    QLatin1String startCaption; // the label's caption before any detection
};

extern const std::array<DetectionStep, 3> kDetectionSteps;

// The step's place in the chain, from 0.
size_t indexOf(const DetectionStep& step);

// The step whose run `mode` tags; nothing for the modes of Flash, Erase and Backup.
const DetectionStep* detectionStepOf(RunMode mode);

// The serial rates Flash and Backup offer, slowest first. The tool connects at the slowest whatever it is given,
// so every link that reaches the chip carries it; it switches to a faster one only for the transfer.
inline constexpr std::array<std::uint32_t, 4> kTransferRates = {115200, 230400, 460800, 921600};

// The rate at `index` in a box's `rates`; the first for an index outside them.
template <std::size_t Count> std::uint32_t rateAt(const std::array<std::uint32_t, Count>& rates, int index) {
    return index >= 0 && static_cast<std::size_t>(index) < Count ? rates[index] : rates.front();
}
// The next slower rate of kTransferRates; none below the slowest, or for a rate not in the list.
std::optional<std::uint32_t> slowerRate(std::uint32_t rate);

// The start of every argument list: the port. Flash and backup runs move the whole image at `rate`.
QByteArrayList portArguments(const QByteArray& port);
QByteArrayList transferArguments(const QByteArray& port, std::uint32_t rate);
// The rate a transfer's arguments ask for: the argument after "--baud", 0 without one.
std::uint32_t rateOf(const QByteArrayList& arguments);
// The same arguments at another rate: only the argument after "--baud" changes.
QByteArrayList atRate(QByteArrayList arguments, std::uint32_t rate);
// A detection step leaves the chip as it is, ready for the next step.
QByteArrayList detectionArguments(const QByteArray& port, RunMode mode);
