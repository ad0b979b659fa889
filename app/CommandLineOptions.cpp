#include "app/CommandLineOptions.h"

#include "app/Version.h"

#include <stdexcept>

namespace {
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
    : help_({QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("?")},
            QStringLiteral("Displays this help and exits.")),
      version_({QStringLiteral("v"), QStringLiteral("version")}, QStringLiteral("Displays the version and exits.")) {
    parser_.setApplicationDescription(
        QStringLiteral("Flashdock programs an ESP8266 board over a serial port: it runs the flashing tool\n"
                       "esptool.exe, found in the folder it is started in, and shows what the tool reports.\n"
                       "Without options it opens its window."));
    parser_.addOption(help_);
    parser_.addOption(version_);
    // Unknown arguments are no error here: they may be the toolkit's own options.
    parser_.parse(arguments);
}

bool CommandLineOptions::answersWithoutWindow() const {
    return parser_.isSet(help_) || parser_.isSet(version_);
}

CommandLineAnswer CommandLineOptions::answer() const {
    if (parser_.isSet(help_))
        return {parser_.helpText()};
    return versionAnswer();
}
