/*
 * Looks up the facts of a run mode and builds argument lists for the flashing tool. Both mode
 * tables are searched through one helper, which gives a null pointer for a mode without a row. A
 * transfer's rate follows one shared option name, by which later calls find it again to read or
 * replace it.
 */
#include "console/ToolCommands.h"

#include <QByteArrayView>

#include <algorithm>
#include <iterator>

namespace {
// The flash size's label starts with its prefix; the other two start without the prefix's blank.
const QLatin1String kFlashSizePrefix("Flash Size : ");
constexpr QByteArrayView kRateOption = "--baud";

template <class Row, size_t Size> const Row* rowOf(const std::array<Row, Size>& table, RunMode mode) {
    const auto row = std::find_if(table.begin(), table.end(), [mode](const Row& each) { return each.mode == mode; });
    return row == table.end() ? nullptr : &*row;
}
} // namespace

const std::array<DetectionStep, 3> kDetectionSteps = {{
    {RunMode::MacAddress, 7, QLatin1String("MAC: "), QLatin1String("MAC:"), QLatin1String(""),
     QLatin1String("Mac Address : "), QLatin1String("Mac Address :")},
    {RunMode::FlashSize, 9, QLatin1String("Detected flash size: "), QLatin1String("Detected flash size:"),
     QLatin1String("MB"), kFlashSizePrefix, kFlashSizePrefix},
    {RunMode::ChipId, 7, QLatin1String("Chip ID: "), QLatin1String("Chip ID:"), QLatin1String(""),
     QLatin1String("Chip ID : "), QLatin1String("Chip ID :")},
}};

const RunModeFacts& factsOf(RunMode mode) {
    // Dereferenced unchecked: kRunModes must hold a row for every RunMode, None included.
    return *rowOf(kRunModes, mode);
}

QByteArray subcommandOf(RunMode mode) {
    const QLatin1String subcommand = factsOf(mode).subcommand;
    return QByteArray(subcommand.data(), subcommand.size());
}

size_t indexOf(const DetectionStep& step) {
    // The place comes from the address, so `step` must be an element of kDetectionSteps itself,
    // not a copy.
    return static_cast<size_t>(&step - kDetectionSteps.data());
}

const DetectionStep* detectionStepOf(RunMode mode) {
    return rowOf(kDetectionSteps, mode);
}

QByteArrayList portArguments(const QByteArray& port) {
    return {"--port", port};
}

std::optional<std::uint32_t> slowerRate(std::uint32_t rate) {
    const auto found = std::find(kTransferRates.begin(), kTransferRates.end(), rate);
    // The table ascends, so the element before is the next slower rate: 460800 gives 230400, while
    // 115200 and unlisted rates give nothing.
    if (found == kTransferRates.end() || found == kTransferRates.begin())
        return std::nullopt;
    return *std::prev(found);
}

QByteArrayList transferArguments(const QByteArray& port, std::uint32_t rate) {
    return QByteArrayList{kRateOption.toByteArray(), QByteArray::number(rate)} + portArguments(port);
}

std::uint32_t rateOf(const QByteArrayList& arguments) {
    const qsizetype option = arguments.indexOf(kRateOption);
    // value() gives an empty array past the end, so a list that ends with the option yields 0 too.
    return option >= 0 ? arguments.value(option + 1).toUInt() : 0;
}

QByteArrayList atRate(QByteArrayList arguments, std::uint32_t rate) {
    const qsizetype option = arguments.indexOf(kRateOption);
    // A list without the option, or ending with it, comes back unchanged.
    if (option >= 0 && option + 1 < arguments.size())
        arguments[option + 1] = QByteArray::number(rate);
    return arguments;
}

QByteArrayList detectionArguments(const QByteArray& port, RunMode mode) {
    // esptool takes its general options before the subcommand, so the subcommand comes last.
    return portArguments(port) + QByteArrayList{"--after", "no_reset", subcommandOf(mode)};
}
