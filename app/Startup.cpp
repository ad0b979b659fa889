#include "app/Startup.h"

#include "app/CommandLineOptions.h"
#include "app/Translation.h"
#include "app/Unit1.h"
#include "app/Unit2.h"
#include "platform/PortSource.h"
#include "platform/Registry.h"
#include "platform/Thread.h"
#include "platform/qt/DisplayStart.h"
#include "platform/qt/WindowSystem.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QTimer>

#include <cstdio>
#include <string>
#include <vector>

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

// The command line that the application object reads, kept as long as that lives, as it requires.
class ToolkitCommandLine {
public:
    ToolkitCommandLine(int argc, char** argv) : words_(toolkitArguments(std::vector<std::string>(argv, argv + argc))) {
        for (std::string& word : words_)
            pointers_.push_back(word.data());
        pointers_.push_back(nullptr);
        count_ = static_cast<int>(words_.size());
    }

    int& count() { return count_; }
    char** words() { return pointers_.data(); }

private:
    std::vector<std::string> words_;
    std::vector<char*> pointers_;
    int count_ = 0;
};
} // namespace

int runApplication(int argc, char** argv) {
    const CommandLineOptions options(argumentsOf(argc, argv));
    if (options.answersWithoutWindow()) {
        const QCoreApplication terminal(argc, argv); // no window, so no display needed
        return print(options.answer());
    }
    chooseDensityScaling();
    ToolkitCommandLine toolkitCommandLine(argc, argv);
    DisplayStartWatch displayStart(QFileInfo(QString::fromLocal8Bit(argv[0])).completeBaseName(),
                                   argumentsOf(toolkitCommandLine.count(), toolkitCommandLine.words()));
    QApplication application(toolkitCommandLine.count(), toolkitCommandLine.words());
    displayStart.End();
    quitOnTerminationRequests();
    QApplication::setApplicationName(QStringLiteral("flashdock"));
    installStartupTranslation(application);
    installUiHandOver();
    const RegistryBackendOverride systemRegistryInUse(systemRegistry());
    const PortSourceOverride systemPortsInUse(systemSerialPorts);

    TForm1 form1;
    TForm2 form2(form1.appName());
    form1.setAboutWindow(form2);
    form1.show();
    // A session that ends stops the tool without a question: no tool of ours outlives the window.
    QObject::connect(&application, &QGuiApplication::commitDataRequest, &form1,
                     [&form1] { form1.console().stopBeforeExit(); });
    // A picture Qt reads without a plug-in, as no SVG reader comes with Qt's base packages. Set once the window
    // is up: reading it would hold the window back by a millisecond, and the desktop takes the icon at any time.
    QTimer::singleShot(0, [] { QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/flashdock-64.png"))); });
    // A request to end that came during start-up, while one of its message boxes was up, ended only that box.
    const int exitCode = terminationRequested() ? 0 : QApplication::exec();

    // The event loop can also end without the window's question, as when the session ends: a run still active
    // is stopped and seen to its end. Then no worker may reach the windows destroyed below.
    form1.console().stopBeforeExit();
    closeUiHandOver();
    return exitCode;
}
