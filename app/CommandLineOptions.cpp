#include "app/CommandLineOptions.h"

#include "app/Version.h"

#include <QCoreApplication>

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <utility>

namespace {
// The toolkit's options as QGuiApplication, its X11 platform and QApplication document them, each taken by the
// toolkit with one dash or two, its value, where it takes one, following it.
const char* const kToolkitOptionsWithValue =
    "platform platformpluginpath platformtheme plugin qmljsdebugger qwindowgeometry qwindowicon qwindowtitle session "
    "display geometry name icon title visual " // X11
    "style stylesheet";                        // QApplication
const char* const kToolkitSwitches = "reverse nograb dograb widgetcount";

// Read by the toolkit only as "-qmljsdebugger=value".
const char* const kToolkitOptionOnlyAttached = "qmljsdebugger";

QStringList namesIn(const char* names) {
    return QString::fromLatin1(names).split(QLatin1Char(' '));
}

// Known here only so that they are not taken for unknown ones, or their letters for ours.
void addToolkitOptions(QCommandLineParser& parser) {
    const auto addHidden = [&parser](const char* names, const QString& valueName) {
        for (const QString& name : namesIn(names)) {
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

// The toolkit's option with a value that `argument` names, with one dash or two, and what follows its "=" if it
// has one; an empty name when it names none.
std::pair<std::string, std::optional<std::string>> toolkitOptionIn(const std::string& argument) {
    const size_t dashes = argument.rfind("--", 0) == 0 ? 2 : argument.rfind('-', 0) == 0 ? 1 : 0;
    const size_t equals = argument.find('=');
    const std::string name = argument.substr(dashes, equals == std::string::npos ? std::string::npos : equals - dashes);
    if (dashes == 0 || !namesIn(kToolkitOptionsWithValue).contains(QString::fromStdString(name)))
        return {};
    if (equals == std::string::npos)
        return {name, std::nullopt};
    return {name, argument.substr(equals + 1)};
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

std::vector<std::string> toolkitArguments(const std::vector<std::string>& arguments) {
    std::vector<std::string> forToolkit(arguments.begin(), arguments.begin() + (arguments.empty() ? 0 : 1));
    size_t index = forToolkit.size();
    for (; index < arguments.size() && arguments[index] != "--"; ++index) {
        const std::string& argument = arguments[index];
        const auto [name, value] = toolkitOptionIn(argument);
        if (value && name != kToolkitOptionOnlyAttached) {
            forToolkit.insert(forToolkit.end(), {'-' + name, *value});
            continue;
        }
        forToolkit.push_back(argument);
        // Its value is the next word, whatever that looks like.
        if (!name.empty() && !value && index + 1 < arguments.size())
            forToolkit.push_back(arguments[++index]);
    }
    forToolkit.insert(forToolkit.end(), arguments.begin() + static_cast<std::ptrdiff_t>(index), arguments.end());
    return forToolkit;
}
