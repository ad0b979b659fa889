#include "platform/qt/BoardPort.h"

#include <QTimer>

void BoardPort::pulseReset() {
    if (!isOpen())
        return;
    setRequestToSend(true);
    QTimer::singleShot(kResetPulseMs, this, [this] {
        if (isOpen())
            setRequestToSend(false);
    });
}
