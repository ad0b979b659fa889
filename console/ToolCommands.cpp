#include "console/ToolCommands.h"

#include <algorithm>

namespace {
// The flash size's label starts with its prefix; the other two start without the prefix's blank.
const QLatin1String kFlashSizePrefix("Flash Size : ");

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
    return *rowOf(kRunModes, mode);
}

QByteArray subcommandOf(RunMode mode) {
    const QLatin1String subcommand = factsOf(mode).subcommand;
    return QByteArray(subcommand.data(), subcommand.size());
}

size_t indexOf(const DetectionStep& step) {
    return static_cast<size_t>(&step - kDetectionSteps.data());
}

const DetectionStep* detectionStepOf(RunMode mode) {
    return rowOf(kDetectionSteps, mode);
}

QByteArrayList portArguments(const QByteArray& port) {
    return {"--port", port};
}

QByteArrayList transferArguments(const QByteArray& port) {
    return QByteArrayList{"--baud", "115200"} + portArguments(port);
}

QByteArrayList detectionArguments(const QByteArray& port, RunMode mode) {
    return portArguments(port) + QByteArrayList{"--after", "no_reset", subcommandOf(mode)};
}
