#include "platform/qt/WindowSystem.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QWidget>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

// A rounded factor would draw a 125 % desktop's window at 100 % and a 175 % one at 200 %: fractional factors pass as
// they are. QT_SCALE_FACTOR_ROUNDING_POLICY, where the user sets it, still wins.
void chooseDensityScaling() {
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
}

namespace {
// Written by the signal handler, read by the event loop: only a write is safe in a handler.
int terminationPipe[2] = {-1, -1};
// Set by the first request, which alone ends the event loop.
bool terminationBegun = false;

extern "C" void noteTerminationRequest(int) {
    const char byte = 0;
    [[maybe_unused]] const ssize_t written = ::write(terminationPipe[1], &byte, 1);
}
} // namespace

void quitOnTerminationRequests() {
    if (::pipe2(terminationPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* requests = new QSocketNotifier(terminationPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    // Not quit(), which would close the windows first, each asking its questions: the session is ending.
    QObject::connect(requests, &QSocketNotifier::activated, [] {
        // Read, or the notifier would go on firing and end every event loop after this one too.
        char byte = 0;
        while (::read(terminationPipe[0], &byte, 1) > 0) {
        }
        // A later request would end the loop that waits for the tool to stop, and the program would leave it
        // running: the termination under way goes on as it is.
        if (terminationBegun)
            return;
        terminationBegun = true;
        QCoreApplication::exit(0);
    });
    struct sigaction action{};
    action.sa_handler = noteTerminationRequest;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        // A program started with `nohup` or in a shell's background ignores the hang-up or Ctrl-C: it still does.
        struct sigaction current{};
        if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN && signal != SIGTERM)
            continue;
        ::sigaction(signal, &action, nullptr);
    }
}

bool terminationRequested() {
    return terminationBegun;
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
