#pragma once

#include <QPoint>
#include <QString>

class QWidget;

// Where the toolkit's picture of the windows and the system's own differ.

// How the windows meet the screen's density. On Linux Qt scales every window by the desktop's own factor (Xft.dpi
// on X11, the output's scale on Wayland, QT_SCALE_FACTOR and QT_SCREEN_SCALE_FACTORS when set), fractional factors
// such as 1.25 or 1.75 as they are, so the window looks as at 100 % enlarged. On Windows the window keeps its
// layout's pixels: the program is declared unaware of the density to its platform plug-in as well as in its
// manifest, and Windows enlarges the whole window as a picture on a dense screen. Call before the application
// object exists.
void chooseDensityScaling();

// Ends the application's event loop, without closing its windows first, when the system asks the program to end:
// on POSIX SIGTERM (a logout, a shutdown), SIGHUP (its terminal gone) and SIGINT (Ctrl-C in its terminal), which
// no longer reach the tool, a process group of its own. The first request ends the loops running then, once;
// later ones change nothing, so that the program can still see its tool stopped. On Windows the session's end
// comes as a message the toolkit handles. Call once the application object exists.
void quitOnTerminationRequests();

// Whether a request to end has come, as one may while a message box of the start-up holds a loop of its own,
// which is all that request ends: the application's own loop must then not start.
bool terminationRequested();

// Places the top-level `window` so that its outer frame, the rectangle the system gives the whole window, begins
// at `position`.
void moveOuterFrame(QWidget& window, QPoint position);

// Where the outer frame of the top-level `window` begins.
QPoint outerFramePosition(QWidget& window);

// Why the window system's display is out of reach before the toolkit tries it, where the system tells: on X11,
// that no display is named, neither by the toolkit's -display option (`displayOption`) nor by DISPLAY. Empty
// when nothing is known.
QString unnamedDisplayReason(const QString& displayOption);
