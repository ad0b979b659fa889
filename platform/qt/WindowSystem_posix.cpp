#include "platform/qt/WindowSystem.h"

#include <QGuiApplication>
#include <QWidget>

// A rounded factor would draw a 125 % desktop's window at 100 % and a 175 % one at 200 %: fractional factors pass as
// they are. QT_SCALE_FACTOR_ROUNDING_POLICY, where the user sets it, still wins.
void chooseDensityScaling() {
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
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
