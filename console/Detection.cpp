#include "app/ConsoleState.h"
#include "app/ResourceStrings.h"
#include "app/Unit1.h"
#include "platform/Platform.h"

namespace {
// The lengths of "Mac Address : ", "Flash Size : " and "Chip ID : ": what a copy drops of each caption.
constexpr int kMacCaptionPrefix = 14;
constexpr int kFlashSizeCaptionPrefix = 13;
constexpr int kChipIdCaptionPrefix = 10;
} // namespace

void TForm1::bntDetectClick() {
    console.detectStep = 0;
    console.detectActive = true;
    detectAll();
}

void TForm1::detectAll() {
    console.detectActive = true;
    if (chosenPort().isEmpty()) {
        platform().showInformation(unit1::choosecomport());
        // Reached from the end of a run, the buttons are hidden and nothing else would show them again.
        setActionButtonsVisible(true);
        return;
    }
    switch (console.detectStep) {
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
    console.currentMode = mode;
    Exec(console.toolName, {"--port", chosenPort(), "--after", "no_reset", command});
}

void TForm1::btnMacClick() {
    console.currentMode = "mac";
    runSingleStep({"read_mac"});
}

void TForm1::btnChioClick() {
    runSingleStep({"chip_id"});
}

void TForm1::btnAutoFlashSizeClick() {
    console.currentMode = "flashsize";
    runSingleStep({"--after", "no_reset", "flash_id"});
}

void TForm1::runSingleStep(const QByteArrayList& afterPort) {
    if (chosenPort().isEmpty()) {
        platform().showInformation(unit1::choosecomport());
        return;
    }
    Exec(console.toolName, QByteArrayList{"--port", chosenPort()} + afterPort);
}

void TForm1::lblMacAddressClick() {
    copyCaptionValue(lblMacAddress, kMacCaptionPrefix);
}

void TForm1::lblFlashSizeClick() {
    copyCaptionValue(lblFlashSize, kFlashSizeCaptionPrefix);
}

void TForm1::lblChipidClick() {
    copyCaptionValue(lblChipid, kChipIdCaptionPrefix);
}

void TForm1::GroupBox1Click() {}

// The caption is cut by a fixed count of bytes, not parsed.
void TForm1::copyCaptionValue(const QLabel* label, int prefixLength) {
    const QByteArray caption = label->text().toLocal8Bit();
    const QString value = QString::fromLocal8Bit(caption.size() > prefixLength ? caption.mid(prefixLength) : "");
    platform().setClipboardText(value);
    platform().showInformation(QStringLiteral("Copied...:") + value);
}
