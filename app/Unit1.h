#pragma once

#include "console/FlashingConsole.h"
#include "ui_Unit1.h"

#include <QWidget>

#include <memory>

class CaptionFitter;
class TForm2;
class ToolLog;

// The main window: its controls, and what they show of the flashing console, which does the work. Declared
// here once; its methods live in app/Unit1.cpp (frame, start-up state, what the console shows, the handlers)
// and app/Version.cpp (title, About).
class TForm1 : public QWidget, public Ui::TForm1, private ChoiceSource {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    void findFirmware();
    void versionSoft();

    void FormCreate();

    // Commands
    void btnStartClick();
    void btnEraseClick();
    void btnBackupClick();

    // Chip detection
    void bntDetectClick();
    void btnMacClick();
    void btnChioClick();
    void btnAutoFlashSizeClick();
    void lblMacAddressClick();
    void lblFlashSizeClick();
    void lblChipidClick();
    void GroupBox1Click();

    // Ports and firmware
    void bntComRefreshClick();
    void btnBrowseClick();
    void btnChangeClick();

    // About
    void btnAboutClick();

    // Stopping a run, by the button that takes the action buttons' place during a run, or by Escape.
    void btnStopClick();

    // Watching the board: Monitor starts and stops it; Reset restarts the board meanwhile.
    void btnMonitorClick();
    void btnResetClick();
    void cbbMonitorRateChange();

    void setRunningStatus();
    void setStoppedStatus();
    void setActionButtonsVisible(bool visible);
    void setChipCaption(QLabel* label, const QString& caption);

    FlashingConsole& console() const { return *console_; }
    // The application's name, once the version title is built; the About window shows it.
    const QByteArray& appName() const { return appName_; }
    // The About window that "About" shows; made after this one, as it reads the application's name.
    void setAboutWindow(TForm2& about) { aboutWindow_ = &about; }

protected:
    // While a run is active, closing asks first; Yes stops the tool, and the window closes once the run has ended.
    void closeEvent(QCloseEvent* event) override;
    // Escape while a run is active stops it, after the same question as the button.
    void keyPressEvent(QKeyEvent* event) override;

private:
    ConsoleChoices choices() const override;
    void showActivity(ConsoleActivity activity);
    void showStatusOf(ConsoleActivity activity);
    void showProgress(int percent);
    void connectHandlers();
    void showConsole();
    void setStatus(const QString& caption, const QColor& colour);
    void showChipCaption(RunMode step, const QString& caption);
    void showDetectedFlashSize(const QString& size);
    void fillPortBox(const QStringList& ports, const QStringList& descriptions, int chosenIndex);
    void fillFirmwareBox(const QStringList& images, const QString& prompt);
    void centreOnScreen();

    std::unique_ptr<FlashingConsole> console_;
    std::unique_ptr<ToolLog> toolLog_; // memLog as a terminal shows the tool's output
    std::unique_ptr<CaptionFitter> captionFitter_;
    QByteArray appName_;
    TForm2* aboutWindow_ = nullptr;
    bool closeWhenIdle_ = false; // the user asked to close, and Yes stopped what the console was busy with
};
