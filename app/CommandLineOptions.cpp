#include "app/CommandLineOptions.h"

#include "app/Version.h"

#include <QCoreApplication>

#include <stdexcept>

namespace {
// The toolkit's options as QGuiApplication, its X11 platform and QApplication document them, each taken by the
// toolkit with one dash or two, its value, where it takes one, following it.
const char* const kToolkitOptionsWithValue =
    "platform platformpluginpath platformtheme plugin qmljsdebugger qwindowgeometry qwindowicon qwindowtitle session "
    "display geometry name icon title visual " // X11
    "style stylesheet";                        // QApplication
const char* const kToolkitSwitches = "reverse nograb dograb widgetcount";

// Known here only so that they are not taken for unknown ones, or their letters for ours.
void addToolkitOptions(QCommandLineParser& parser) {
    const auto addHidden = [&parser](const char* names, const QString& valueName) {
        for (const QString& name : QString::fromLatin1(names).split(QLatin1Char(' '))) {
            QCommandLineOption option(name, QString(), valueName);
            option.setFlags(QCommandLineOption::HiddenFromHelp);
            parser.addOption(option);
        }
    };
    addHidden(kToolkitOptionsWithValue, QStringLiteral("value"));
    addHidden(kToolkitSwitches, QString());
}

// The argument that gave the parser an option of this name, as the user typed it, without a value after "=".
QString typedOption(const QStringList& arguments, const QString& name) {
    for (const QString& argument : arguments.mid(1)) {
        const QString withoutDashes = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
        if (argument.startsWith(QLatin1Char('-')) && withoutDashes.section(QLatin1Char('='), 0, 0) == name)
            return argument.section(QLatin1Char('='), 0, 0);
    }
    return name;
}

// The title and the whole file version, from the same record as the main window's title.
CommandLineAnswer versionAnswer() {
    try {
        const TVersionFixedInfo info = readVersionRecord();
        return {QString::fromLocal8Bit(versionTitle(info) + " (" + dottedVersion(info) + ")\n")};
    } catch (const std::runtime_error& error) {
        return {QString::fromLocal8Bit(error.what()) + QStringLiteral("\n"), 1};
    }
}
} // namespace

CommandLineOptions::CommandLineOptions(const QStringList& arguments)
    : arguments_(arguments), help_({QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("?")},
                                   QStringLiteral("Displays this help and exits.")),
      version_({QStringLiteral("v"), QStringLiteral("version")}, QStringLiteral("Displays the version and exits.")) {
    parser_.setApplicationDescription(
        QStringLiteral("Flashdock programs an ESP8266 board over a serial port: it runs the flashing tool\n"
                       "esptool.exe from the folder it is started in, or else the esptool installed on the\n"
                       "PATH, and shows what the tool reports.\n"
                       "Without options it opens its window. Qt's own options, such as -platform NAME,\n"
                       "-style NAME or -reverse, are handed to Qt."));
    parser_.addOption(help_);
    parser_.addOption(version_);
    addToolkitOptions(parser_);
    // "-reverse" is one option, not the letters r, e, v ...
    parser_.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parsed_ = parser_.parse(arguments);
}

bool CommandLineOptions::answersWithoutWindow() const {
    return !parsed_ || parser_.isSet(help_) || parser_.isSet(version_);
}

CommandLineAnswer CommandLineOptions::answer() const {
    if (!parsed_)
        return errorAnswer();
    if (parser_.isSet(help_))
        return {parser_.helpText()};
    return versionAnswer();
}

// One line, as a terminal program answers a wrong command line, with the usage error's status.
CommandLineAnswer CommandLineOptions::errorAnswer() const {
    const QStringList unknown = parser_.unknownOptionNames();
    const QString problem = unknown.isEmpty()
                                ? parser_.errorText()
                                : QStringLiteral("Unknown option '%1'.").arg(typedOption(arguments_, unknown.first()));
    const QString program = QCoreApplication::applicationName();
    return {QStringLiteral("%1: %2 See %1 --help.\n").arg(program, problem), 2};
}
