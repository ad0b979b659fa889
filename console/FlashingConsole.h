#pragma once

#include "console/DetectionChain.h"
#include "console/ToolCommands.h"
#include "console/ToolOutput.h"
#include "platform/qt/Dialogs.h"
#include "runner/ShellCommandRunner.h"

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

class BoardListening;
class CommandRun;
class PortChangeNotifier;
struct RunOutcome;

// What the console is busy with: nothing, so that a command may start; one run; the detection chain, one of
// whose steps runs or is about to; or listening to the board, to its start after a flash, or as the user watches
// it, when the commands stay open.
enum class ConsoleActivity { Idle, Running, ChainStep, CheckingStart, Monitoring };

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
    int rateIndex = 0;        // in kTransferRates, the rate of Flash and Backup
    int monitorRateIndex = 0; // in kMonitorRates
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
    // Asks the user whether to stop what the console is busy with, No the default. Yes stops the run's tool as a
    // terminal's Ctrl-C would, and ends the detection chain; the run then ends as a failure. No lets both go on:
    // a chain's step that ended while the question was open is followed by the next one only now. Whether the
    // console is idle or on its way there: it was idle, or Yes.
    bool askToStop();
    // Stops the run and the chain without a question, as the session ends, and serves the event loop until the
    // console is idle, whatever else ends the loops meanwhile.
    void stopBeforeExit();
    // Shows what the board on the chosen port prints, at the chosen rate, until stopped or until a command starts.
    void monitor();
    // Restarts the board listened to, as its reset button would; nothing while not listening.
    void resetBoard();
    // Copies the value a detection step shows to the clipboard.
    void copyValue(RunMode step);

    // Ports and firmware. The port box follows the system's ports while no run is active.
    void listPorts();
    void followSystemPorts();
    void findFirmware();
    void changeFirmwareFolder();

    // Tool run: the one way a run starts. Starts `toolName` with `arguments` for `mode` and returns at once;
    // refuses, changing nothing, while a run is active. A Flash or a Backup whose link cannot carry the rate in
    // its arguments runs again at slower ones. Whether the run started.
    bool Exec(const QByteArray& toolName, const QByteArrayList& arguments, RunMode mode);
    // The runner's output handler, bound by Exec; count 0 ends the run.
    void ProcessOutput(const char* chunk, int32_t count);

    ConsoleActivity activity() const;
    bool idle() const { return activity() == ConsoleActivity::Idle; }
    // The run now active; none between runs.
    const CommandRun* activeRun() const { return run_; }
    RunMode currentMode() const;
    int32_t detectStep() const { return chain_.detectStep(); }
    // The start of the output of the active run, else of the last one, and its lines as read at its end.
    const QByteArray& outputText() const { return shownOutput().start(); }
    const QByteArrayList& outputLines() const { return shownOutput().lines(); }
    // How the last run's tool ended.
    const TRunEnd& runEnd() const { return lastEnd_; }
    const QByteArray& toolName() const { return toolName_; }
    const QByteArrayList& firmwareList() const { return firmwareList_; }
    const QByteArray& firmwareFolder() const { return firmwareFolder_; }
    const QString& chipCaption(RunMode step) const;

    TSelectDirectoryDialog SelectDirectoryDialog1;
    TSaveDialog SaveDialog1;

signals:
    // Emitted at each change of what the console is busy with, and when a run or a chain ends.
    void activityChanged(ConsoleActivity activity);
    void progressChanged(int percent);
    // A detection step's caption, its value included.
    void chipCaptionChanged(RunMode step, const QString& caption);
    void flashSizeDetected(const QString& size);
    // The log: a new run's empty log, the tool's bytes, the end of its output, a line of ours, the output of the
    // tool run again for the same command below what the log shows, and a log emptied once a value is shown.
    void logStarted();
    void logOutput(const QByteArray& chunk);
    void logOutputEnded();
    void logLine(const QString& line);
    void logResumed();
    void logCleared();
    // The ports, each with what the system knows of its device (empty: nothing), and the one to keep chosen.
    void portsListed(const QStringList& ports, const QStringList& descriptions, int chosenIndex);
    // The catalogue's images; `prompt` is the box's text while none is chosen.
    void firmwareListed(const QStringList& images, const QString& prompt);

private:
    friend class ConsoleProbe; // tests feed a run's output in chunks of their own choosing

    // A command's arguments, after its checks and questions; nothing when it does not run.
    using CommandArguments = std::function<std::optional<QByteArrayList>(const ConsoleChoices&)>;

    void runCommand(RunMode mode, const CommandArguments& arguments);
    // Whether a command may start: listening to the board ends first; a run refuses it, saying so.
    bool readyForCommand();
    // Refuses a start while `busy`, saying so.
    bool refusedWhile(bool busy);
    // `run` becomes the active run, the window in its running state and the run's log empty.
    void beginRun(CommandRun* run);
    // `run` becomes the active run, what it prints and says going to the log.
    void adoptRun(CommandRun* run);
    // An empty log and an empty bar, for a new command.
    void startLog();
    void runRestarted(const QString& line);
    void runSaid(const QString& line);
    void runFinished(const RunOutcome& outcome);
    // `run` becomes the active run and starts; the log goes on below what it shows.
    void startListening(BoardListening* run);
    void listeningFinished(const RunOutcome& outcome);
    // After a flash that succeeded, the board's start on the flash's port.
    void checkStart(const CommandRun& flash);
    // The active run when it listens to the board; none otherwise.
    BoardListening* listening() const;
    void publishActivity();
    // Ends the chain and the run, whatever the run's outcome.
    void stopEverything();
    const RunOutput& shownOutput() const;
    // The user's choices once a command's questions are answered, with the port box up to date; nothing, and the
    // user told so, when no port is chosen any more.
    std::optional<ConsoleChoices> choicesAfterQuestions();
    bool isImageIndex(int index) const;
    std::optional<QByteArrayList> flashArguments(const ConsoleChoices& choices);
    std::optional<QByteArrayList> eraseArguments(const ConsoleChoices& choices);
    std::optional<QByteArrayList> backupArguments(const ConsoleChoices& choices);
    static bool imageAccepted(const QByteArray& image, const ConsoleChoices& choices);
    void showPorts(const std::vector<std::string>& ports, int chosenIndex);
    static std::optional<QByteArrayList> singleStepArguments(const ConsoleChoices& choices,
                                                             const QByteArrayList& arguments);
    void prepareBackupDialog();
    void detectAll();
    void endDetectionChain();
    void showDetectedValue(const DetectionStep& step, const QByteArray& value);
    void setChipCaption(const DetectionStep& step, const QString& caption);

    const ChoiceSource& choices_;
    PortChangeNotifier* portChanges_;
    std::vector<std::string> listedPorts_; // as the port box lists them
    CommandRun* run_ = nullptr;            // a child, let go once it has finished
    DetectionChain chain_;
    bool stopQuestionOpen_ = false; // a chain's next step waits for the answer
    RunOutput lastOutput_;          // the last run's, once it has finished
    TRunEnd lastEnd_;
    QByteArray toolName_;         // file name of the flashing tool
    QByteArrayList firmwareList_; // full paths of the images of the last firmware search
    QByteArray firmwareFolder_;   // empty until the first firmware search
    std::array<QString, kDetectionSteps.size()> chipCaptions_;
};
