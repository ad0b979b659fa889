#pragma once

#include "console/RunState.h"
#include "console/ToolCommands.h"
#include "platform/qt/Dialogs.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class PortChangeNotifier;

// The user's choices as the flashing tool receives them: the boxes' texts in the system's code page, and which
// item each box has chosen (-1: none).
struct ConsoleChoices {
    QByteArray port;
    int portIndex = -1;
    QByteArray flashMode;
    int flashModeIndex = -1;
    QByteArray flashSize;
    int flashSizeIndex = -1;
    QByteArray frequency;
    int firmwareIndex = -1;
};

// Where the console reads the user's choices, afresh at each use: a detection step reads the port its run
// gets when it starts.
class ChoiceSource {
public:
    virtual ~ChoiceSource() = default;
    virtual ConsoleChoices choices() const = 0;
};

// What the window does with the flashing tool: the commands, each one run of the tool with the arguments the
// user's choices give; the run's life; the detection chain; reading the output and deciding how a run ended;
// the port and firmware lists. It owns no widget: it reads the choices through a ChoiceSource, says what the
// window shows through its signals, and asks and tells the user through the platform. UI thread only.
class FlashingConsole : public QObject {
    Q_OBJECT

public:
    explicit FlashingConsole(const ChoiceSource& choices, QObject* parent = nullptr);
    ~FlashingConsole() override;

    // Start-up: the tool's name and an empty catalogue.
    void FormCreate();
    // The chip captions before any detection.
    void showStartCaptions();

    // Commands. A command pressed while a run is active does not run, and the user is told so.
    void flash();
    void erase();
    void backup();
    void detect();
    void readMacAddress();
    void readChipId();
    void readFlashSize();
    // Asks the user whether to stop the active run, No the default, and on Yes stops its tool as a terminal's
    // Ctrl-C would; the run then ends as a failure. Whether no run is left going: none was active, or Yes.
    bool askToStop();
    // Stops the active run without a question, as the session ends, and serves the run until it has ended.
    void stopBeforeExit();
    // Copies the value a detection step shows to the clipboard.
    void copyValue(RunMode step);

    // Ports and firmware. The port box follows the system's ports while no run is active.
    void listPorts();
    void followSystemPorts();
    void findFirmware();
    void changeFirmwareFolder();

    // Tool run: the one way a run starts. Starts `toolName` with `arguments` for `mode` and returns at once;
    // refuses, changing nothing, while a run is active. Whether the run started.
    bool Exec(const QByteArray& toolName, const QByteArrayList& arguments, RunMode mode);
    // The runner's output handler, bound by Exec; count 0 ends the run.
    void ProcessOutput(const char* chunk, int32_t count);

    bool idle() const { return run_.idle(); }
    bool running() const { return run_.runnerThread() != nullptr; }
    TShellCommandRunnerThread* runnerThread() const { return run_.runnerThread(); }
    RunMode currentMode() const { return run_.currentMode(); }
    int32_t detectStep() const { return run_.detectStep(); }
    // The start of the last run's output and its lines, as read at its end.
    const QByteArray& outputText() const { return run_.output().start(); }
    const QByteArrayList& outputLines() const { return run_.output().lines(); }
    const TRunEnd& runEnd() const { return run_.end(); }
    const QByteArray& toolName() const { return toolName_; }
    const QByteArrayList& firmwareList() const { return firmwareList_; }
    const QByteArray& firmwareFolder() const { return firmwareFolder_; }
    const QString& chipCaption(RunMode step) const;

    TSelectDirectoryDialog SelectDirectoryDialog1;
    TSaveDialog SaveDialog1;

signals:
    void statusChanged(bool running);
    void progressChanged(int percent);
    void actionButtonsVisibleChanged(bool visible);
    // A detection step's caption, its value included.
    void chipCaptionChanged(RunMode step, const QString& caption);
    void flashSizeDetected(const QString& size);
    // The log: a new run's empty log, the tool's bytes, the end of its output, a line of ours, and a log
    // emptied once a value is shown.
    void logStarted();
    void logOutput(const QByteArray& chunk);
    void logOutputEnded();
    void logLine(const QString& line);
    void logCleared();
    // The ports, each with what the system knows of its device (empty: nothing), and the one to keep chosen.
    void portsListed(const QStringList& ports, const QStringList& descriptions, int chosenIndex);
    // The catalogue's images; `prompt` is the box's text while none is chosen.
    void firmwareListed(const QStringList& images, const QString& prompt);
    // The console has finished with a run, including whatever its end started, and is idle or at the next step.
    void runEnded();

private:
    friend class ConsoleProbe; // tests feed a run's output in chunks of their own choosing

    // A command's arguments, after its checks and questions; nothing when it does not run.
    using CommandArguments = std::function<std::optional<QByteArrayList>(const ConsoleChoices&)>;

    void runCommand(RunMode mode, const CommandArguments& arguments);
    bool refusedWhileRunning();
    // The window in its running state, the run's log empty, `tool` the tool as found.
    void beginRun(TShellCommandRunnerThread* worker, RunMode mode, const QByteArray& tool);
    std::optional<QByteArrayList> flashArguments(const ConsoleChoices& choices);
    std::optional<QByteArrayList> eraseArguments(const ConsoleChoices& choices);
    std::optional<QByteArrayList> backupArguments(const ConsoleChoices& choices);
    static bool imageAccepted(const QByteArray& image, const ConsoleChoices& choices);
    void showPorts(const std::vector<std::string>& ports, int chosenIndex);
    std::optional<QString> busyPortAdvice() const;
    static std::optional<QByteArrayList> singleStepArguments(const ConsoleChoices& choices,
                                                             const QByteArrayList& arguments);
    void prepareBackupDialog();
    void detectAll();
    void endDetectionChain();
    void endRun();
    void showDetectedValue(const DetectionStep& step, const QByteArray& value);
    void setChipCaption(const DetectionStep& step, const QString& caption);

    const ChoiceSource& choices_;
    PortChangeNotifier* portChanges_;
    std::vector<std::string> listedPorts_; // as the port box lists them
    QByteArray runPort_;                   // the port the active run was given
    RunState run_;
    QByteArray toolName_;         // file name of the flashing tool
    QByteArray runTool_;          // the tool of the active run, as found
    QByteArrayList firmwareList_; // full paths of the images of the last firmware search
    QByteArray firmwareFolder_;   // empty until the first firmware search
    std::array<QString, kDetectionSteps.size()> chipCaptions_;
};
