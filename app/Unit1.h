#pragma once

#include "platform/qt/Dialogs.h"
#include "ui_Unit1.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QWidget>

#include <cstdint>
#include <memory>

class CaptionFitter;
class RunState;
class ToolLog;
struct DetectionStep;

// The main window. Declared here once; its methods live by concern:
// app/Unit1.cpp (frame, start-up state, status, action buttons), console/ToolRun.cpp (Exec, ProcessOutput),
// console/Commands.cpp (Flash, Erase, Backup), console/Detection.cpp (chip detection),
// console/FailureAdvice.cpp (advice after a failed run), console/Choices.cpp (the boxes' texts as the tool
// gets them), console/Ports.cpp (port box), console/Firmware.cpp (firmware catalogue), app/Version.cpp (title,
// About). The life of its tool runs is console/RunState; what each command is, console/ToolCommands.
class TForm1 : public QWidget, public Ui::TForm1 {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    virtual void findFirmware();
    virtual void versionSoft();
    virtual void detectAll();

    void FormCreate();

    // Tool run
    void Exec(const QByteArray& toolName, const QByteArrayList& arguments);
    void ProcessOutput(const char* chunk, int32_t count);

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

    void setRunningStatus();
    void setStoppedStatus();
    void setActionButtonsVisible(bool visible);
    void setChipCaption(QLabel* label, const QString& caption);

    // Idle, one run or the detection chain; it says when the window has finished with a run (runEnded).
    RunState& runState() const { return *runState_; }

    TSelectDirectoryDialog SelectDirectoryDialog1;
    TSaveDialog SaveDialog1;

private:
    static QByteArray textOf(const QComboBox* box);
    QByteArray chosenPort() const;
    void prepareBackupDialog();
    void endDetectionChain();
    void endRun();
    bool runFailed() const;
    void showDetectedValue(const DetectionStep& step, const QByteArray& value);
    void showOutcome(bool detectionStepFailed);
    void adviseOnFailure();
    void runSingleStep(const QByteArrayList& arguments);
    void copyCaptionValue(const DetectionStep& step);
    void connectHandlers();
    void setStatus(const QString& caption, const QColor& colour);
    void fillPortBox();
    void showStartCaption(const DetectionStep& step);
    void centreOnScreen();

    std::unique_ptr<RunState> runState_;
    std::unique_ptr<ToolLog> toolLog_; // memLog as a terminal shows the tool's output
    std::unique_ptr<CaptionFitter> captionFitter_;
};
