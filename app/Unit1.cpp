#include "app/Unit1.h"

#include "app/CaptionFit.h"
#include "app/Centring.h"
#include "app/ConsoleState.h"
#include "app/FormCreation.h"
#include "app/ResourceStrings.h"
#include "console/RunState.h"
#include "console/ToolCommands.h"
#include "console/ToolLog.h"
#include "platform/qt/Clicks.h"
#include "platform/qt/Platform.h"
#include "platform/qt/WindowSystem.h"

#include <QPalette>

namespace {
const QColor kStoppedColour(255, 0, 0);
const QColor kRunningColour(0, 128, 0);
} // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent), runState_(std::make_unique<RunState>()) {
    consoleState.Form1 = this;
    setupUi(this);
    toolLog_ = std::make_unique<ToolLog>(*memLog);
    captionFitter_ = std::make_unique<CaptionFitter>(*this);
    captionFitter_->growWithCaption({lblMacAddress, lblFlashSize, lblChipid});
    // Fixed single border with system menu and minimise only: the window cannot be resized or maximised.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(size());
    connectHandlers();
    runCreationHandler([this] { FormCreate(); });
    captionFitter_->fitAll();
}

TForm1::~TForm1() {
    if (consoleState.Form1 == this)
        consoleState.Form1 = nullptr;
}

void TForm1::connectHandlers() {
    connect(btnBrowse, &QPushButton::clicked, this, &TForm1::btnBrowseClick);
    connect(btnStart, &QPushButton::clicked, this, &TForm1::btnStartClick);
    connect(bntDetect, &QPushButton::clicked, this, &TForm1::bntDetectClick);
    connect(btnMac, &QPushButton::clicked, this, &TForm1::btnMacClick);
    connect(btnChio, &QPushButton::clicked, this, &TForm1::btnChioClick);
    connect(btnErase, &QPushButton::clicked, this, &TForm1::btnEraseClick);
    connect(btnChange, &QPushButton::clicked, this, &TForm1::btnChangeClick);
    connect(bntComRefresh, &QPushButton::clicked, this, &TForm1::bntComRefreshClick);
    connect(btnAutoFlashSize, &QPushButton::clicked, this, &TForm1::btnAutoFlashSizeClick);
    connect(btnBackup, &QPushButton::clicked, this, &TForm1::btnBackupClick);
    connect(btnAbout, &QPushButton::clicked, this, &TForm1::btnAboutClick);
    onClick(GroupBox1, [this] { GroupBox1Click(); });
    onClick(lblMacAddress, [this] { lblMacAddressClick(); });
    onClick(lblFlashSize, [this] { lblFlashSizeClick(); });
    onClick(lblChipid, [this] { lblChipidClick(); });
}

void TForm1::FormCreate() {
    consoleState.toolName = "esptool.exe";
    consoleState.firmwareList.clear();
    cbbFirmware->setEditText(QString());
    cbbFlashMode->addItems({"qio", "qout", "dio", "dout"});
    cbbFlashMode->setCurrentIndex(2);
    cbbFlashSize->addItems({"1", "2", "4", "8"});
    cbbFlashSize->setCurrentIndex(-1); // a drop-down list would otherwise select its first item
    cbbFrequency->addItems({"keep", "20m", "26m", "40m", "80m"});
    cbbFrequency->setCurrentIndex(0);
    setStoppedStatus();
    centreOnScreen();
    prgAvance->setMinimum(0);
    prgAvance->setMaximum(100);
    fillPortBox();
    bntComRefresh->setVisible(true);
    for (const RunMode mode : {RunMode::FlashSize, RunMode::MacAddress, RunMode::ChipId})
        showStartCaption(*detectionStepOf(mode));
    versionSoft();
    findFirmware();
}

void TForm1::centreOnScreen() {
    moveOuterFrame(*this, centredPosition(platform().primaryScreenSize(), size()));
}

void TForm1::setRunningStatus() {
    setStatus(unit1::running(), kRunningColour);
}

void TForm1::setStoppedStatus() {
    setStatus(unit1::stopped(), kStoppedColour);
}

void TForm1::setStatus(const QString& caption, const QColor& colour) {
    lblStatut->setText(caption);
    captionFitter_->fit(*lblStatut);
    QPalette palette = lblStatut->palette();
    palette.setColor(QPalette::Window, colour);
    lblStatut->setPalette(palette);
}

// The chip labels grow with their caption, so a value is not cut at the width the layout gave them.
void TForm1::setChipCaption(QLabel* label, const QString& caption) {
    label->setText(caption);
    captionFitter_->fit(*label);
}

void TForm1::showStartCaption(const DetectionStep& step) {
    setChipCaption(this->*step.label, step.startCaption);
}

void TForm1::setActionButtonsVisible(bool visible) {
    btnStart->setVisible(visible);
    bntDetect->setVisible(visible);
    btnErase->setVisible(visible);
    btnBackup->setVisible(visible);
}
