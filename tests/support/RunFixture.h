#pragma once

#include "console/FlashingConsole.h"
#include "console/Questions.h"
#include "console/ToolRun.h"
#include "tests/support/ConsoleProbe.h"
#include "tests/support/Files.h"
#include "tests/support/FormFixture.h"
#include "tests/support/ScriptedPorts.h"

#include <QDir>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// What the simulated chip behind the port SIM0 reports: its name gives it these values.
inline const QString kSimulatedMac = QStringLiteral("5c:cf:7f:5d:03:8c");
inline const QString kSimulatedChipId = QStringLiteral("0x005d038c");

inline void PrintTo(RunMode mode, std::ostream* out) {
    *out << '"' << factsOf(mode).tag.data() << '"';
}

// A main window whose commands start real runs: a tool program placed in the working folder, ports a test
// lists, and a way to wait for the end of a run (or of a whole detection chain).
class RunFixture : public FormFixture, protected ScriptedPorts {
protected:
    // Only a safety net, generous for a machine whose cores are busy with other builds (a run under Wine there
    // took longer than 30 s): every wait ends at the signal it waits for.
    static constexpr int kSafetyNetMs = 120000;

    // Runs the console has begun since the window was shown, each with the log emptied.
    int runsBegun = 0;

    // The window shown, as a user has it; what start-up had to say is forgotten.
    TForm1& createShownForm() {
        TForm1& shown = createForm();
        shown.show();
        scripted.informations.clear();
        runsBegun = 0;
        QObject::connect(&shown.console(), &FlashingConsole::logStarted, &shown, [this] { ++runsBegun; });
        return shown;
    }

    // `program` placed in the working folder under the tool's name.
    static void installTool(const std::string& program, const QString& fileName = QStringLiteral("esptool.exe")) {
        ASSERT_TRUE(QFile::copy(QString::fromStdString(program), fileName));
    }

    static void writeFile(const QString& fileName, const QByteArray& content) {
        writeFileContents(QFile::encodeName(fileName).toStdString(), content.toStdString());
    }

    static QByteArray readFile(const QString& fileName) {
        QFile file(fileName);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    FlashingConsole& run() const { return form->console(); }

    // Serves the hand-overs until the window has finished with a run and is idle again: the end of a run, or
    // of a whole detection chain.
    bool waitForRunEnd() {
        QEventLoop loop;
        QObject::connect(&run(), &FlashingConsole::activityChanged, &loop, [&loop](ConsoleActivity now) {
            if (now == ConsoleActivity::Idle)
                loop.quit();
        });
        QTimer::singleShot(kSafetyNetMs, &loop, [&loop] { loop.exit(1); });
        return loop.exec() == 0;
    }

    // Serves the hand-overs until the run's output reaches the log: a moment inside the run.
    bool waitForOutput() {
        return waitForLogWhere([](const QString& log) { return !log.isEmpty(); });
    }

    // Serves the hand-overs until what the log shows satisfies `holds`, at most the safety net's time.
    bool waitForLogWhere(const std::function<bool(const QString&)>& holds) {
        if (holds(form->memLog->toPlainText()))
            return true;
        QEventLoop loop;
        QObject::connect(form->memLog, &QPlainTextEdit::textChanged, &loop, [this, &loop, &holds] {
            if (holds(form->memLog->toPlainText()))
                loop.quit();
        });
        QTimer::singleShot(kSafetyNetMs, &loop, [&loop] { loop.exit(1); });
        return loop.exec() == 0;
    }

    std::vector<bool> actionButtonsHidden() const {
        return {form->btnStart->isHidden(), form->bntDetect->isHidden(), form->btnErase->isHidden(),
                form->btnBackup->isHidden()};
    }

    // The simulated flashing tool as the tool, its chips kept in the working folder, answering at once.
    void installSimulatedTool() {
        qputenv("ESPTOOL_SIM_DIR", QDir(workFolder.path()).absoluteFilePath("chips").toLocal8Bit());
        qputenv("ESPTOOL_SIM_SPEED", "instant");
        installTool(ESPTOOL_SIM_PATH);
    }

    void TearDown() override {
        endActiveRun();
        qunsetenv("ESPTOOL_SIM_DIR");
        qunsetenv("ESPTOOL_SIM_SPEED");
        qunsetenv("ESPTOOL_SIM_ABSENT");
        FormFixture::TearDown();
    }

    // A run that the test stopped waiting for still has a worker, which would hand its output over to the window
    // once the window is gone: it is stopped, and waited for to its end. A run that does not end even then leaves
    // no safe way on, so the program stops here, saying why, rather than crash in a later test.
    void endActiveRun() {
        if (form == nullptr || run().idle())
            return;
        if (run().activeRun() != nullptr && !run().activeRun()->toolRunning()) {
            ConsoleProbe::end(run()); // fed by the test, which had no need to end it
            return;
        }
        ADD_FAILURE() << "A run was still active at the end of the test; stopping it";
        scripted.questionAnswers = {kAnswerYes};
        run().askToStop();
        if (waitForRunEnd())
            return;
        std::fprintf(stderr,
                     "A run did not end within %d s of its test's end; its worker may still reach the "
                     "window, so the test program stops here.\n",
                     kSafetyNetMs / 1000);
        std::fflush(stderr);
        std::_Exit(1);
    }

    // Picks the item of `box` whose text is `text`, as the user would.
    static void pick(QComboBox* box, const QString& text) {
        box->setCurrentIndex(box->findText(text));
        ASSERT_GE(box->currentIndex(), 0) << text.toStdString();
    }

    // Nothing was started: no worker was made for a run.
    bool noRunStarted() const { return run().idle() && run().activeRun() == nullptr; }

    // Counts how often a widget is shown, and calls `onShow` each time.
    class ShowCounter : public QObject {
    public:
        explicit ShowCounter(QWidget* widget, std::function<void()> onShow = {}) : onShow_(std::move(onShow)) {
            widget->installEventFilter(this);
        }
        int shows = 0;

    protected:
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Show) {
                ++shows;
                if (onShow_)
                    onShow_();
            }
            return false;
        }

    private:
        std::function<void()> onShow_;
    };
};
