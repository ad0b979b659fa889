#pragma once

#include "console/CommandRun.h"
#include "console/ToolOutput.h"
#include "platform/qt/BoardPort.h"
#include "runner/ShellCommandRunner.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QString>
#include <QStringList>

#include <cstdint>

// A time of listening to the board on its port, through a port of our own: no tool runs and nothing is written
// to the board, so it stops at once, without a question, and the port is closed by the time it has finished.
// What the board prints goes to the log as it comes. UI thread only.
class BoardListening : public CommandRun {
    Q_OBJECT

public:
    BoardListening(const QByteArray& port, std::uint32_t rate, QObject* parent = nullptr);

    // Opens the port, and says so above what the board prints; when the port does not open, the run finishes,
    // from the event loop, with one line that says why. A run stopped before it starts stays closed.
    void start() override;
    // Closes the port and finishes before it returns.
    void stop() override;
    // No tool's output comes.
    void ProcessOutput(const char* /*chunk*/, int32_t /*count*/) override {}

    RunMode mode() const override { return RunMode::None; }
    const QByteArrayList& arguments() const override { return kNoArguments; }
    bool toolRunning() const override { return false; }
    const RunOutput& keptOutput() const override { return kNoOutput; }
    const TRunEnd& end() const override { return kNoEnd; }

    // Whether the commands stay open to the user meanwhile: one that starts ends the listening first.
    virtual bool leavesCommandsOpen() const = 0;
    // Restarts the board as its reset button would, so that its start can be watched again.
    void resetBoard() { boardPort_.pulseReset(); }

    const QByteArray& port() const { return port_; }
    std::uint32_t rate() const { return rate_; }

protected:
    // The line above what the board prints.
    virtual QString heading() const = 0;
    // The one line that ends the run when the port does not open, from the reason given.
    virtual QString notListenedLine(const QString& reason) const { return reason; }
    virtual void opened() {}
    // Bytes the board printed; the log shows them.
    virtual void take(const QByteArray& bytes) { emit output(bytes); }
    // Restarts the board with nothing of what came before left to read: its next bytes are its new start.
    void restartBoardAfresh();
    // Closes the port and ends the run with `lines` of ours, once.
    void finishWith(const QStringList& lines);

private:
    static inline const QByteArrayList kNoArguments;
    static inline const RunOutput kNoOutput{false};
    static inline const TRunEnd kNoEnd;

    QString openFailureLine(const PortOpenFailure& failure) const;

    QByteArray port_;
    std::uint32_t rate_;
    BoardPort boardPort_;
    bool finished_ = false;
};
