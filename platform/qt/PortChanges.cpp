/*
 * Merges two sources into one signal: the system watch, through systemChanged(), and a timer wired
 * straight to it. A pause keeps the watch's reports as one flag; missed timer ticks are dropped.
 */
#include "platform/qt/PortChanges.h"

#include <QTimer>

PortChangeNotifier::PortChangeNotifier(QObject* parent)
    : PortChangeNotifier(watchSystemPorts, portsListedWithoutNotification(), kRereadInterval, parent) {}

PortChangeNotifier::PortChangeNotifier(const WatchStarter& startWatch, bool uncoveredPorts,
                                       std::chrono::milliseconds rereadInterval, QObject* parent)
    : QObject(parent), watch_(startWatch([this] { systemChanged(); })) {
    if (watch_ && !uncoveredPorts)
        return;
    rereads_ = new QTimer(this);
    rereads_->setObjectName(QStringLiteral("portRereads"));
    rereads_->setInterval(rereadInterval);
    connect(rereads_, &QTimer::timeout, this, &PortChangeNotifier::portsMayHaveChanged);
    rereads_->start();
}

void PortChangeNotifier::pause() {
    paused_ = true;
    if (rereads_)
        rereads_->stop();
}

void PortChangeNotifier::resume() {
    // Starting a running timer again would put off its next re-read.
    if (!paused_)
        return;
    paused_ = false;
    if (rereads_)
        rereads_->start();
    if (changedWhilePaused_) {
        // Cleared first, so a slot that pauses and resumes does not signal again.
        changedWhilePaused_ = false;
        emit portsMayHaveChanged();
    }
}

void PortChangeNotifier::systemChanged() {
    if (paused_)
        changedWhilePaused_ = true;
    else
        emit portsMayHaveChanged();
}
