#include "app/ChipCaptions.h"
#include "app/ConsoleState.h"
#include "app/ResourceStrings.h"
#include "app/Unit1.h"
#include "platform/qt/Platform.h"

void TForm1::bntDetectClick() {
    consoleState.detectStep = 0;
    consoleState.detectActive = true;
    detectAll();
}

void TForm1::detectAll() {
    consoleState.detectActive = true;
    if (chosenPort().isEmpty()) {
        platform().showInformation(unit1::choosecomport());
        // Reached from the end of a run, the buttons are hidden and nothing else would show them again.
        setActionButtonsVisible(true);
        return;
    }
    switch (consoleState.detectStep) {
    case 0:
        runDetectionStep("mac", "read_mac");
        break;
    case 1:
        runDetectionStep("flashsize", "flash_id");
        break;
    case 2:
        runDetectionStep("chipid", "chip_id");
        break;
    default:
        setActionButtonsVisible(true);
    }
}

void TForm1::runDetectionStep(const QByteArray& mode, const QByteArray& command) {
    consoleState.currentMode = mode;
    Exec(consoleState.toolName, {"--port", chosenPort(), "--after", "no_reset", command});
}

void TForm1::btnMacClick() {
    consoleState.currentMode = "mac";
    runSingleStep({"read_mac"});
}

void TForm1::btnChioClick() {
    runSingleStep({"chip_id"});
}

void TForm1::btnAutoFlashSizeClick() {
    consoleState.currentMode = "flashsize";
    runSingleStep({"--after", "no_reset", "flash_id"});
}

void TForm1::runSingleStep(const QByteArrayList& afterPort) {
    if (chosenPort().isEmpty()) {
        platform().showInformation(unit1::choosecomport());
        return;
    }
    Exec(consoleState.toolName, QByteArrayList{"--port", chosenPort()} + afterPort);
}

void TForm1::lblMacAddressClick() {
    copyCaptionValue(lblMacAddress, chipCaptions::kMacAddressPrefix.size());
}

void TForm1::lblFlashSizeClick() {
    copyCaptionValue(lblFlashSize, chipCaptions::kFlashSizePrefix.size());
}

void TForm1::lblChipidClick() {
    copyCaptionValue(lblChipid, chipCaptions::kChipIdPrefix.size());
}

void TForm1::GroupBox1Click() {}

// The caption is cut by a fixed count of bytes, not parsed.
void TForm1::copyCaptionValue(const QLabel* label, qsizetype prefixLength) {
    const QByteArray caption = label->text().toLocal8Bit();
    const QString value = QString::fromLocal8Bit(caption.size() > prefixLength ? caption.mid(prefixLength) : "");
    platform().setClipboardText(value);
    platform().showInformation(QStringLiteral("Copied...:") + value);
}
