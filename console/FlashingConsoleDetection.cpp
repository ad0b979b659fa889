#include "console/FlashingConsole.h"
#include "console/ResourceStrings.h"
#include "platform/qt/Platform.h"

void FlashingConsole::detect() {
    if (!readyForCommand())
        return;
    chain_.begin();
    detectAll();
}

// Each step reads the port afresh, as the user may have chosen another between steps.
void FlashingConsole::detectAll() {
    const QByteArray port = choices_.choices().port;
    if (port.isEmpty()) {
        platform().showInformation(unit1::choosecomport());
        endDetectionChain();
        return;
    }
    if (!chain_.hasStepLeft()) {
        endDetectionChain();
        return;
    }
    Exec(toolName_, detectionArguments(port, chain_.stepMode()), chain_.stepMode());
}

// Reached from the end of a run, the buttons are hidden and nothing else would show them again.
void FlashingConsole::endDetectionChain() {
    chain_.end();
    publishActivity();
}

void FlashingConsole::readMacAddress() {
    runCommand(RunMode::MacAddress, [](const ConsoleChoices& chosen) -> std::optional<QByteArrayList> {
        return singleStepArguments(chosen, portArguments(chosen.port) << subcommandOf(RunMode::MacAddress));
    });
}

// Reads the chip ID without reading it back: the run keeps the mode of no step, as the previous run's end left it.
void FlashingConsole::readChipId() {
    runCommand(RunMode::None, [](const ConsoleChoices& chosen) -> std::optional<QByteArrayList> {
        return singleStepArguments(chosen, portArguments(chosen.port) << subcommandOf(RunMode::ChipId));
    });
}

void FlashingConsole::readFlashSize() {
    runCommand(RunMode::FlashSize, [](const ConsoleChoices& chosen) -> std::optional<QByteArrayList> {
        return singleStepArguments(chosen, detectionArguments(chosen.port, RunMode::FlashSize));
    });
}

std::optional<QByteArrayList> FlashingConsole::singleStepArguments(const ConsoleChoices& chosen,
                                                                   const QByteArrayList& arguments) {
    if (chosen.port.isEmpty()) {
        platform().showInformation(unit1::choosecomport());
        return std::nullopt;
    }
    return arguments;
}

// The caption is cut by a fixed count of bytes, not parsed.
void FlashingConsole::copyValue(RunMode step) {
    const DetectionStep& shown = *detectionStepOf(step);
    const QByteArray caption = chipCaption(step).toLocal8Bit();
    const qsizetype prefixLength = shown.labelPrefix.size();
    const QString value = QString::fromLocal8Bit(caption.size() > prefixLength ? caption.mid(prefixLength) : "");
    platform().setClipboardText(value);
    platform().showInformation(QStringLiteral("Copied...:") + value);
}
