#include "app/Startup.h"

#include "app/Translation.h"
#include "app/Unit1.h"
#include "app/Unit2.h"
#include "platform/Registry.h"
#include "platform/Thread.h"

#include <QApplication>
#include <QIcon>

int runApplication(int argc, char** argv) {
    // Laid out in device pixels: the windows are not rescaled for the screen's pixel density.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("flashdock"));
    installStartupTranslation(application);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/flashdock.svg")));
    installUiHandOver();
    const RegistryBackendOverride systemRegistryInUse(systemRegistry());

    TForm1 form1;
    TForm2 form2;
    form1.show();
    const int exitCode = QApplication::exec();

    // A run may still be active: its worker must never reach the windows destroyed below.
    closeUiHandOver();
    return exitCode;
}
