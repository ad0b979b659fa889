#include "app/Startup.h"

#include "app/CommandLineOptions.h"
#include "app/Translation.h"
#include "app/Unit1.h"
#include "app/Unit2.h"
#include "platform/Registry.h"
#include "platform/Thread.h"
#include "platform/qt/WindowSystem.h"

#include <QApplication>
#include <QIcon>
#include <QTimer>

#include <cstdio>

namespace {
QStringList argumentsOf(int argc, char** argv) {
    QStringList arguments;
    for (int index = 0; index < argc; ++index)
        arguments.append(QString::fromLocal8Bit(argv[index]));
    return arguments;
}

int print(const CommandLineAnswer& answer) {
    std::fputs(answer.text.toLocal8Bit().constData(), answer.exitCode == 0 ? stdout : stderr);
    return answer.exitCode;
}
} // namespace

int runApplication(int argc, char** argv) {
    const CommandLineOptions options(argumentsOf(argc, argv));
    if (options.answersWithoutWindow()) {
        const QCoreApplication terminal(argc, argv); // no window, so no display needed
        return print(options.answer());
    }
    chooseDensityScaling();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("flashdock"));
    installStartupTranslation(application);
    installUiHandOver();
    const RegistryBackendOverride systemRegistryInUse(systemRegistry());

    TForm1 form1;
    TForm2 form2;
    form1.show();
    // A picture Qt reads without a plug-in, as no SVG reader comes with Qt's base packages. Set once the window
    // is up: reading it would hold the window back by a millisecond, and the desktop takes the icon at any time.
    QTimer::singleShot(0, [] { QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/flashdock-64.png"))); });
    const int exitCode = QApplication::exec();

    // A run may still be active: its worker must never reach the windows destroyed below.
    closeUiHandOver();
    return exitCode;
}
