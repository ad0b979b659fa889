/*
 * Each wake-up queues CheckSynchronize() to the application object's thread, never running it
 * inline.
 */
#include "platform/Thread.h"

#include <QCoreApplication>
#include <QMetaObject>

void installUiHandOver() {
    setUiWakeUp([] {
        QMetaObject::invokeMethod(QCoreApplication::instance(), [] { CheckSynchronize(); }, Qt::QueuedConnection);
    });
}
