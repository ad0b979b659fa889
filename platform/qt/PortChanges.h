#pragma once

#include "platform/PortWatch.h"

#include <QObject>

#include <chrono>

class QTimer;

// Tells the port box's owner that the machine's serial ports may have changed, so it reads them again: on the
// system's own notifications, and, where those do not cover every listed port, on a re-read timer. The owner
// pauses it while a run must not see the box change. Lives on the UI thread; its signal comes from the event
// loop there.
class PortChangeNotifier : public QObject {
    Q_OBJECT

public:
    // Below two seconds, so that a re-read and the box's refill fit in the two seconds a user waits at most.
    static constexpr std::chrono::milliseconds kRereadInterval{1500};

    using WatchStarter = std::function<std::unique_ptr<PortWatch>(std::function<void()>)>;

    // The system's notifications, with the timer where there are none or they miss ports.
    explicit PortChangeNotifier(QObject* parent = nullptr);
    // `startWatch` starts the notifications (it may give nothing); `uncoveredPorts`: some listed ports are
    // covered by no notification, so the timer runs either way.
    PortChangeNotifier(const WatchStarter& startWatch, bool uncoveredPorts, std::chrono::milliseconds rereadInterval,
                       QObject* parent = nullptr);

    // While paused nothing is signalled. Resuming signals once if the system told of a change meanwhile, and
    // starts the timer again.
    void pause();
    void resume();

    // Whether the timer re-reads the ports, instead of or beside the system's notifications.
    bool rereadsOnTimer() const { return rereads_ != nullptr; }

signals:
    void portsMayHaveChanged();

private:
    void systemChanged();

    std::unique_ptr<PortWatch> watch_;
    QTimer* rereads_ = nullptr; // a child; none when notifications cover every port
    bool paused_ = false;
    bool changedWhilePaused_ = false;
};
