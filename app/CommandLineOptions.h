#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

// What the program prints instead of opening its window, and the exit code it ends with.
struct CommandLineAnswer {
    QString text;
    int exitCode = 0; // not 0: the text is an error, for the standard error stream
};

// The program's own options, help and version, which it answers on the terminal without a window and so
// without a display. The toolkit's own options (-platform, -style, -reverse ...) are known too, with their
// values, and left to the toolkit; any other option is an error, also answered on the terminal.
class CommandLineOptions {
public:
    explicit CommandLineOptions(const QStringList& arguments);

    // Whether the command line asks for help or the version, or is wrong; then the window does not start.
    bool answersWithoutWindow() const;
    // The error, the help or the version line. The usage line of the help names the program as the
    // application object was given it, so one must exist.
    CommandLineAnswer answer() const;

private:
    CommandLineAnswer errorAnswer() const;

    QStringList arguments_;
    QCommandLineParser parser_;
    QCommandLineOption help_;
    QCommandLineOption version_;
    bool parsed_ = false;
};

// The command line as the toolkit is to read it. Qt reads most of its options with a value only as two words,
// "-platform offscreen", and would pass "-platform=offscreen" by unread: each such option written with "=", and
// with one dash or two, becomes "-name" and "value". -qmljsdebugger, which Qt reads only with "=", and every
// other argument pass unchanged, byte for byte, as do all after "--".
std::vector<std::string> toolkitArguments(const std::vector<std::string>& arguments);
