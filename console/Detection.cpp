#include "app/ConsoleState.h"
#include "app/ResourceStrings.h"
#include "app/Unit1.h"
#include "console/RunState.h"
#include "console/ToolCommands.h"
#include "platform/qt/Platform.h"

void TForm1::bntDetectClick() {
    if (!runState_->idle())
        return;
    runState_->beginChain();
    detectAll();
}

void TForm1::detectAll() {
    if (chosenPort().isEmpty()) {
        platform().showInformation(unit1::choosecomport());
        endDetectionChain();
        return;
    }
    if (runState_->detectStep >= static_cast<int32_t>(kDetectionSteps.size())) {
        endDetectionChain();
        return;
    }
    const RunMode mode = kDetectionSteps[static_cast<size_t>(runState_->detectStep)].mode;
    runState_->currentMode = mode;
    Exec(consoleState.toolName, detectionArguments(chosenPort(), mode));
}

// Reached from the end of a run, the buttons are hidden and nothing else would show them again.
void TForm1::endDetectionChain() {
    runState_->endChain();
    setActionButtonsVisible(true);
}

void TForm1::btnMacClick() {
    if (!runState_->idle())
        return;
    runState_->currentMode = RunMode::MacAddress;
    runSingleStep(portArguments(chosenPort()) << subcommandOf(RunMode::MacAddress));
}

// Keeps the mode the previous run left.
void TForm1::btnChioClick() {
    if (!runState_->idle())
        return;
    runSingleStep(portArguments(chosenPort()) << subcommandOf(RunMode::ChipId));
}

void TForm1::btnAutoFlashSizeClick() {
    if (!runState_->idle())
        return;
    runState_->currentMode = RunMode::FlashSize;
    runSingleStep(detectionArguments(chosenPort(), RunMode::FlashSize));
}

void TForm1::runSingleStep(const QByteArrayList& arguments) {
    if (chosenPort().isEmpty()) {
        platform().showInformation(unit1::choosecomport());
        return;
    }
    Exec(consoleState.toolName, arguments);
}

void TForm1::lblMacAddressClick() {
    copyCaptionValue(*detectionStepOf(RunMode::MacAddress));
}

void TForm1::lblFlashSizeClick() {
    copyCaptionValue(*detectionStepOf(RunMode::FlashSize));
}

void TForm1::lblChipidClick() {
    copyCaptionValue(*detectionStepOf(RunMode::ChipId));
}

void TForm1::GroupBox1Click() {}

// The caption is cut by a fixed count of bytes, not parsed.
void TForm1::copyCaptionValue(const DetectionStep& step) {
    const QByteArray caption = (this->*step.label)->text().toLocal8Bit();
    const qsizetype prefixLength = step.labelPrefix.size();
    const QString value = QString::fromLocal8Bit(caption.size() > prefixLength ? caption.mid(prefixLength) : "");
    platform().setClipboardText(value);
    platform().showInformation(QStringLiteral("Copied...:") + value);
}
