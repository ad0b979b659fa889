#include "platform/qt/WindowSystem.h"

#include <QByteArray>
#include <QWidget>
#include <QtGlobal>

void keepLayoutPixels() {
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
}

// Qt places a top-level window by its frame, which the window manager draws around it.
void moveOuterFrame(QWidget& window, QPoint position) {
    window.move(position);
}

QPoint outerFramePosition(QWidget& window) {
    return window.frameGeometry().topLeft();
}

QString unnamedDisplayReason(const QString& displayOption) {
    if (displayOption.isEmpty() && qEnvironmentVariableIsEmpty("DISPLAY"))
        return QStringLiteral("DISPLAY is not set");
    return QString();
}
