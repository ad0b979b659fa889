#include "app/Unit1.h"

#include "app/CaptionFit.h"
#include "app/Centring.h"
#include "app/ComboBoxes.h"
#include "app/FormCreation.h"
#include "app/ToolLog.h"
#include "console/BoardMonitor.h"
#include "console/ResourceStrings.h"
#include "platform/qt/Clicks.h"
#include "platform/qt/Platform.h"
#include "platform/qt/WindowSystem.h"

#include <QCloseEvent>
#include <QCompleter>
#include <QKeyEvent>
#include <QPalette>
#include <QTimer>

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace {
const QColor kStoppedColour(255, 0, 0);
const QColor kRunningColour(0, 128, 0);
const QColor kPortInUseColour(0, 90, 160);

// The rates, the first chosen.
template <std::size_t Count> void fillRateBox(QComboBox& box, const std::array<std::uint32_t, Count>& rates) {
    for (const std::uint32_t rate : rates)
        box.addItem(QString::number(rate));
    box.setCurrentIndex(0);
}

QByteArray textOf(const QComboBox* box) {
    return box->currentText().toLocal8Bit();
}
} // namespace

TForm1::TForm1(QWidget* parent)
    : QWidget(parent), console_(std::make_unique<FlashingConsole>(static_cast<const ChoiceSource&>(*this))) {
    setupUi(this);
    toolLog_ = std::make_unique<ToolLog>(*memLog);
    captionFitter_ = std::make_unique<CaptionFitter>(*this);
    captionFitter_->growWithCaption({lblMacAddress, lblFlashSize, lblChipid});
    // Fixed single border with system menu and minimise only: the window cannot be resized or maximised.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(size());
    showConsole();
    connectHandlers();
    runCreationHandler([this] { FormCreate(); });
    captionFitter_->fitAll();
}

TForm1::~TForm1() = default;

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
    connect(btnStop, &QPushButton::clicked, this, &TForm1::btnStopClick);
    connect(btnMonitor, &QPushButton::clicked, this, &TForm1::btnMonitorClick);
    connect(btnReset, &QPushButton::clicked, this, &TForm1::btnResetClick);
    connect(cbbMonitorRate, &QComboBox::currentIndexChanged, this, &TForm1::cbbMonitorRateChange);
    onClick(GroupBox1, [this] { GroupBox1Click(); });
    onClick(lblMacAddress, [this] { lblMacAddressClick(); });
    onClick(lblFlashSize, [this] { lblFlashSizeClick(); });
    onClick(lblChipid, [this] { lblChipidClick(); });
}

// Everything the console says, shown in the controls that show it.
void TForm1::showConsole() {
    FlashingConsole* shown = console_.get();
    connect(shown, &FlashingConsole::activityChanged, this, &TForm1::showActivity);
    connect(shown, &FlashingConsole::progressChanged, this, &TForm1::showProgress);
    connect(shown, &FlashingConsole::chipCaptionChanged, this, &TForm1::showChipCaption);
    connect(shown, &FlashingConsole::flashSizeDetected, this, &TForm1::showDetectedFlashSize);
    connect(shown, &FlashingConsole::logStarted, this, [this] { toolLog_->startRun(); });
    connect(shown, &FlashingConsole::logOutput, this, [this](const QByteArray& chunk) { toolLog_->showOutput(chunk); });
    connect(shown, &FlashingConsole::logOutputEnded, this, [this] { toolLog_->endOutput(); });
    connect(shown, &FlashingConsole::logLine, this, [this](const QString& line) { toolLog_->appendLine(line); });
    connect(shown, &FlashingConsole::logResumed, this, [this] { toolLog_->continueBelow(); });
    connect(shown, &FlashingConsole::logCleared, memLog, &QPlainTextEdit::clear);
    connect(shown, &FlashingConsole::portsListed, this, &TForm1::fillPortBox);
    connect(shown, &FlashingConsole::firmwareListed, this, &TForm1::fillFirmwareBox);
}

// A progress bar paints itself at once at every change it can show; the window's next paint is soon enough, and a
// detection chain's 100 and 0 between two steps then cost no paint of their own.
void TForm1::showProgress(int percent) {
    prgAvance->setUpdatesEnabled(false);
    prgAvance->setValue(percent);
    prgAvance->setUpdatesEnabled(true);
}

// The action buttons are hidden from the start of a run, or of a whole detection chain, to its end, and while
// the board's start is read after a flash; Stop takes their place meanwhile. While the user watches the board,
// they stay, and the Monitor button, held down, is the one that stops it.
void TForm1::showActivity(ConsoleActivity activity) {
    const bool idle = activity == ConsoleActivity::Idle;
    const bool monitoring = activity == ConsoleActivity::Monitoring;
    const bool listening = monitoring || activity == ConsoleActivity::CheckingStart;
    showStatusOf(activity);
    btnStop->setVisible(!idle && !monitoring);
    setActionButtonsVisible(idle || monitoring);
    btnMonitor->setChecked(monitoring);
    btnReset->setEnabled(listening);
    if (idle && std::exchange(closeWhenIdle_, false))
        close();
}

void TForm1::showStatusOf(ConsoleActivity activity) {
    switch (activity) {
    case ConsoleActivity::Idle:
        setStoppedStatus();
        return;
    case ConsoleActivity::CheckingStart:
    case ConsoleActivity::Monitoring:
        setStatus(unit1::portinuse(), kPortInUseColour);
        return;
    case ConsoleActivity::Running:
    case ConsoleActivity::ChainStep:
        setRunningStatus();
        return;
    }
}

void TForm1::FormCreate() {
    console_->FormCreate();
    cbbFirmware->setEditText(QString());
    // On Enter or when focus leaves, the box turns a typed path into the item it completes to: only into the
    // same file, so only ignoring case where the file system does.
    cbbFirmware->completer()->setCaseSensitivity(platform().fileNamesIgnoreCase() ? Qt::CaseInsensitive
                                                                                  : Qt::CaseSensitive);
    cbbFlashMode->addItems({"qio", "qout", "dio", "dout"});
    cbbFlashMode->setCurrentIndex(2);
    cbbFlashSize->addItems({"1", "2", "4", "8"});
    cbbFlashSize->setCurrentIndex(-1); // a drop-down list would otherwise select its first item
    cbbFrequency->addItems({"keep", "20m", "26m", "40m", "80m"});
    cbbFrequency->setCurrentIndex(0);
    fillRateBox(*cbbSpeed, kTransferRates);      // the slowest first, which every link carries
    fillRateBox(*cbbMonitorRate, kMonitorRates); // the firmware's usual rate first
    setStoppedStatus();
    centreOnScreen();
    prgAvance->setMinimum(0);
    prgAvance->setMaximum(100);
    // A drop-down list: ports are picked from the list, never typed.
    cbbPort->setEditable(false);
    console_->listPorts();
    bntComRefresh->setVisible(true);
    console_->showStartCaptions();
    versionSoft();
    findFirmware();
}

ConsoleChoices TForm1::choices() const {
    return {textOf(cbbPort),          cbbPort->currentIndex(),       textOf(cbbFlashMode), cbbFlashMode->currentIndex(),
            textOf(cbbFlashSize),     cbbFlashSize->currentIndex(),  textOf(cbbFrequency), cbbFirmware->currentIndex(),
            cbbSpeed->currentIndex(), cbbMonitorRate->currentIndex()};
}

void TForm1::btnStartClick() {
    console_->flash();
}

void TForm1::btnEraseClick() {
    console_->erase();
}

void TForm1::btnBackupClick() {
    console_->backup();
}

void TForm1::bntDetectClick() {
    console_->detect();
}

void TForm1::btnMacClick() {
    console_->readMacAddress();
}

void TForm1::btnChioClick() {
    console_->readChipId();
}

void TForm1::btnAutoFlashSizeClick() {
    console_->readFlashSize();
}

void TForm1::lblMacAddressClick() {
    console_->copyValue(RunMode::MacAddress);
}

void TForm1::lblFlashSizeClick() {
    console_->copyValue(RunMode::FlashSize);
}

void TForm1::lblChipidClick() {
    console_->copyValue(RunMode::ChipId);
}

void TForm1::GroupBox1Click() {}

void TForm1::btnStopClick() {
    console_->askToStop();
}

// A press while monitoring stops it; Qt has already released the button, which showActivity sets again.
void TForm1::btnMonitorClick() {
    if (console_->activity() == ConsoleActivity::Monitoring)
        console_->askToStop();
    else
        console_->monitor();
    btnMonitor->setChecked(console_->activity() == ConsoleActivity::Monitoring);
}

// A rate chosen while watching applies at once: the monitor starts again at it.
void TForm1::cbbMonitorRateChange() {
    if (console_->activity() == ConsoleActivity::Monitoring)
        console_->monitor();
}

void TForm1::btnResetClick() {
    console_->resetBoard();
}

// Escape reaches the window from whichever control has the focus and does not use it.
void TForm1::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && !console_->idle()) {
        btnStopClick();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (console_->idle()) {
        QWidget::closeEvent(event);
        return;
    }
    event->ignore();
    if (!console_->askToStop())
        return;
    if (console_->idle())
        QTimer::singleShot(0, this, &QWidget::close); // everything ended while the question was open
    else
        closeWhenIdle_ = true;
}

void TForm1::bntComRefreshClick() {
    console_->listPorts();
}

void TForm1::findFirmware() {
    console_->findFirmware();
}

void TForm1::btnBrowseClick() {
    findFirmware();
}

void TForm1::btnChangeClick() {
    console_->changeFirmwareFolder();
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

void TForm1::showChipCaption(RunMode step, const QString& caption) {
    QLabel* const labels[] = {lblMacAddress, lblFlashSize, lblChipid}; // in the chain's order
    setChipCaption(labels[indexOf(*detectionStepOf(step))], caption);
}

void TForm1::showDetectedFlashSize(const QString& size) {
    cbbFlashSize->setCurrentIndex(cbbFlashSize->findText(size));
}

void TForm1::setActionButtonsVisible(bool visible) {
    btnStart->setVisible(visible);
    bntDetect->setVisible(visible);
    btnErase->setVisible(visible);
    btnBackup->setVisible(visible);
}

// A box filled from empty selects its first item: the choice is the console's, none until the user picks one.
// What the system knows of each port's device is its tooltip and its description for screen readers.
void TForm1::fillPortBox(const QStringList& ports, const QStringList& descriptions, int chosenIndex) {
    clearItemsAndText(*cbbPort);
    cbbPort->addItems(ports);
    for (int index = 0; index < descriptions.size(); ++index) {
        if (descriptions.at(index).isEmpty())
            continue;
        cbbPort->setItemData(index, descriptions.at(index), Qt::ToolTipRole);
        cbbPort->setItemData(index, descriptions.at(index), Qt::AccessibleDescriptionRole);
    }
    cbbPort->setCurrentIndex(chosenIndex);
}

void TForm1::fillFirmwareBox(const QStringList& images, const QString& prompt) {
    clearItemsAndText(*cbbFirmware);
    for (const QString& image : images) {
        cbbFirmware->addItem(image);
        // The first item added to the empty box selects itself, and the prompt must match no item. Deselecting
        // rewrites the text as well, which a folder of thousands of images feels, so it is done only then.
        if (cbbFirmware->currentIndex() != -1)
            cbbFirmware->setCurrentIndex(-1);
        cbbFirmware->setEditText(prompt);
    }
}
