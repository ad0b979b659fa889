#include "console/TransferRun.h"

#include "console/LinkFailure.h"
#include "console/ResourceStrings.h"
#include "console/ToolRun.h"

#include <QStringList>

#include <optional>
#include <utility>

TransferRun::TransferRun(RunMode mode, const QByteArray& tool, const QByteArrayList& arguments, QObject* parent)
    : CommandRun(parent), mode_(mode), tool_(tool), attempt_(newAttempt(arguments)) {}

ToolRun* TransferRun::newAttempt(const QByteArrayList& arguments) {
    auto* attempt = new ToolRun(mode_, tool_, arguments, this);
    connect(attempt, &ToolRun::output, this, &TransferRun::output);
    connect(attempt, &ToolRun::progress, this, &TransferRun::progress);
    connect(attempt, &ToolRun::finished, this, &TransferRun::attemptFinished);
    connect(attempt, &ToolRun::handlerFailed, this, &TransferRun::handlerFailed);
    return attempt;
}

void TransferRun::start() {
    attempt_->start();
}

void TransferRun::stop() {
    attempt_->stop();
}

void TransferRun::ProcessOutput(const char* chunk, int32_t count) {
    attempt_->ProcessOutput(chunk, count);
}

bool TransferRun::toolRunning() const {
    return attempt_->toolRunning();
}

const QByteArrayList& TransferRun::arguments() const {
    return attempt_->arguments();
}

const RunOutput& TransferRun::keptOutput() const {
    return attempt_->keptOutput();
}

const TRunEnd& TransferRun::end() const {
    return attempt_->end();
}

// Only the link's failure at a rate with a slower one below it is tried again: a stopped attempt is none.
void TransferRun::attemptFinished(const RunOutcome& outcome) {
    const std::uint32_t rate = rateOf(attempt_->arguments());
    const std::optional<std::uint32_t> slower = slowerRate(rate);
    if (!slower || !linkLostTheRate(attempt_->end(), attempt_->keptOutput())) {
        emit finished(outcomeOfTheLast(outcome));
        return;
    }
    failedRates_.push_back(rate);
    // Started before the line is shown, so that a stop asked for meanwhile stops it, and no other follows.
    startAttemptAt(*slower);
    emit restarted(unit1::ratenotcarried().arg(rate).arg(*slower));
}

void TransferRun::startAttemptAt(std::uint32_t rate) {
    ToolRun* failed = std::exchange(attempt_, newAttempt(atRate(attempt_->arguments(), rate)));
    failed->deleteLater(); // it is still in its own call
    attempt_->start();
}

RunOutcome TransferRun::outcomeOfTheLast(const RunOutcome& attemptOutcome) const {
    RunOutcome outcome = attemptOutcome;
    if (!outcome.succeeded || failedRates_.empty())
        return outcome;
    QStringList failed;
    for (const std::uint32_t rate : failedRates_)
        failed << QString::number(rate);
    const QString rate = QString::number(rateOf(attempt_->arguments()));
    const QString line = mode_ == RunMode::Backup ? unit1::readafterfallback() : unit1::writtenafterfallback();
    outcome.closingLines << line.arg(rate, failed.join(QStringLiteral(", ")));
    return outcome;
}
