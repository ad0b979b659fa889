#include "console/BoardListening.h"

#include "console/ResourceStrings.h"

#include <QMetaObject>

namespace {
QString portText(const QByteArray& port) {
    return QString::fromLocal8Bit(port);
}
} // namespace

BoardListening::BoardListening(const QByteArray& port, std::uint32_t rate, QObject* parent)
    : CommandRun(parent), port_(port), rate_(rate) {
    connect(&boardPort_, &BoardPort::received, this, [this](const QByteArray& bytes) { take(bytes); });
    connect(&boardPort_, &BoardPort::failed, this,
            [this](const QString& reason) { finishWith({unit1::portlost().arg(portText(port_), reason)}); });
}

void BoardListening::start() {
    if (finished_)
        return;
    if (const std::optional<PortOpenFailure> failure = boardPort_.open(port_, rate_)) {
        // The owner hears of the end after the start has returned, as from a run of the tool.
        const QString line = notListenedLine(openFailureLine(*failure));
        QMetaObject::invokeMethod(this, [this, line] { finishWith({line}); }, Qt::QueuedConnection);
        return;
    }
    emit said(heading());
    opened();
}

void BoardListening::stop() {
    finishWith({});
}

void BoardListening::restartBoardAfresh() {
    boardPort_.discardInput();
    boardPort_.pulseReset();
}

void BoardListening::finishWith(const QStringList& lines) {
    if (finished_)
        return;
    finished_ = true;
    boardPort_.close();
    RunOutcome outcome;
    outcome.succeeded = true;
    outcome.closingLines = lines;
    emit finished(outcome);
}

QString BoardListening::openFailureLine(const PortOpenFailure& failure) const {
    if (failure.rateRefused)
        return unit1::ratenotset().arg(portText(port_), QString::number(rate_), failure.systemText);
    return unit1::portnotopened().arg(portText(port_), failure.systemText);
}
