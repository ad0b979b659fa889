#include "platform/qt/WindowSystem.h"

#include <QByteArray>
#include <QRect>
#include <QWidget>
#include <QtGlobal>

#include <windows.h>

// Qt places a window's visible frame, leaving out the resize borders that Windows 10 draws invisibly, and
// reckons them from the system's metrics even where nothing is invisible (Wine). The system's window rectangle
// holds the whole frame, so windows are placed by it.

namespace {
HWND nativeWindow(QWidget& window) {
    return reinterpret_cast<HWND>(window.winId()); // made now, still hidden, if it was not made yet
}

QPoint clientOffset(HWND hwnd) {
    RECT outer;
    POINT client{0, 0};
    ::GetWindowRect(hwnd, &outer);
    ::ClientToScreen(hwnd, &client);
    return {client.x - outer.left, client.y - outer.top};
}
} // namespace

void chooseDensityScaling() {
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    // Qt's Windows plug-in otherwise declares the program aware of each monitor's density, which overrides the
    // manifest and leaves the window small on a dense screen. A platform the user names is left as named.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "windows:dpiawareness=0");
}

void moveOuterFrame(QWidget& window, QPoint position) {
    // The client area's place, which Qt takes as it is: the frame then lies exactly around it.
    window.setGeometry(QRect(position + clientOffset(nativeWindow(window)), window.size()));
}

QPoint outerFramePosition(QWidget& window) {
    // From the client area's place as Qt holds it: a hidden window takes its place only when it shows.
    return window.geometry().topLeft() - clientOffset(nativeWindow(window));
}

// Windows always has its desktop.
void quitOnTerminationRequests() {}

bool terminationRequested() {
    return false;
}

QString unnamedDisplayReason(const QString&) {
    return QString();
}
