#pragma once

#include <QPoint>
#include <QString>

class QWidget;

// Where the toolkit's picture of the windows and the system's own differ.

// Keeps every window at its layout's pixels: Qt does not rescale it for the screen's density. Where the system
// enlarges programs that declare themselves unaware of the density, as Windows does, the program is declared so
// to its platform plug-in as well as in its manifest, and the whole window is enlarged as a picture on a dense
// screen. Call before the application object exists.
void keepLayoutPixels();

// Places the top-level `window` so that its outer frame, the rectangle the system gives the whole window, begins
// at `position`.
void moveOuterFrame(QWidget& window, QPoint position);

// Where the outer frame of the top-level `window` begins.
QPoint outerFramePosition(QWidget& window);

// Why the window system's display is out of reach before the toolkit tries it, where the system tells: on X11,
// that no display is named, neither by the toolkit's -display option (`displayOption`) nor by DISPLAY. Empty
// when nothing is known.
QString unnamedDisplayReason(const QString& displayOption);
