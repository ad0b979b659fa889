#pragma once

#include "console/CommandRun.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

#include <cstdint>
#include <vector>

class ToolRun;

// A Flash or a Backup: one run of the tool at the rate the user chose and, while the link cannot carry the rate,
// the same command again from its beginning at the next slower rate, down to the slowest, which every link that
// reaches the chip carries. It reads to the console as one run: one log in which each attempt's output follows
// the last with a line of ours between them, progress from 0 for each attempt, and one end, when an attempt
// succeeds, fails for another reason, or is stopped; a success after a fall-back says at which rate it came.
// UI thread only.
class TransferRun : public CommandRun {
    Q_OBJECT

public:
    // `arguments` ask for their rate with "--baud", as transferArguments() begins them: the first attempt's.
    TransferRun(RunMode mode, const QByteArray& tool, const QByteArrayList& arguments, QObject* parent = nullptr);

    void start() override;
    // Stops the attempt under way, which ends the sequence: a stopped attempt is not the link's failure.
    void stop() override;
    void ProcessOutput(const char* chunk, int32_t count) override;

    RunMode mode() const override { return mode_; }
    const QByteArrayList& arguments() const override;
    bool toolRunning() const override;
    // The attempt's under way, else the last one's.
    const RunOutput& keptOutput() const override;
    const TRunEnd& end() const override;

private:
    ToolRun* newAttempt(const QByteArrayList& arguments);
    void attemptFinished(const RunOutcome& outcome);
    void startAttemptAt(std::uint32_t rate);
    // The outcome of the last attempt, and at which rate it succeeded when it came after others.
    RunOutcome outcomeOfTheLast(const RunOutcome& attemptOutcome) const;

    RunMode mode_;
    QByteArray tool_;
    ToolRun* attempt_; // a child: the one under way, else the last, which stays until this run is let go
    std::vector<std::uint32_t> failedRates_;
};
