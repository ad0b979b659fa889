#include "platform/qt/DisplayStart.h"

#include "platform/qt/WindowSystem.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QLatin1String>
#include <QtGlobal>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace {
constexpr int kStartFailedExitCode = 1;

// Qt's fatal message ends with the platforms it found: "Available platform plugins are: minimal, xcb.".
const QLatin1String kAvailablePlatforms("Available platform plugins are: ");
// The category of the platform plug-ins' own messages ("qt.qpa.xcb"), and of their loader's.
const QLatin1String kPlatformCategory("qt.qpa.");
const QLatin1String kPluginLoaderCategory("qt.qpa.plugin");

// A message and where it came from, kept beyond the call that reported it.
struct HeldMessage {
    QtMsgType type;
    QByteArray file;
    int line;
    QByteArray function;
    QByteArray category;
    QString text;
};

struct WatchState {
    std::mutex guard;
    QString program;
    QStringList arguments;
    std::vector<HeldMessage> held;
    QtMessageHandler previous = nullptr;
};

std::unique_ptr<WatchState> activeWatch;

// The value after the toolkit's option `name` ("-platform"), with one dash or two; empty without one.
QString optionValue(const QStringList& arguments, const QString& name) {
    for (qsizetype index = 1; index + 1 < arguments.size(); ++index)
        if (arguments[index] == name || arguments[index] == QLatin1Char('-') + name)
            return arguments[index + 1];
    return QString();
}

// The platforms asked for, by name without their parameters ("xcb" of "xcb:foo"): by -platform, or else by
// QT_QPA_PLATFORM, which may list several to try in turn.
QStringList requestedPlatforms(const QStringList& arguments) {
    QString request = optionValue(arguments, QStringLiteral("-platform"));
    if (request.isEmpty())
        request = qEnvironmentVariable("QT_QPA_PLATFORM");
    QStringList names;
    for (const QString& entry : request.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        names.append(entry.section(QLatin1Char(':'), 0, 0));
    return names;
}

QStringList availablePlatforms(const QString& fatalText) {
    const qsizetype at = fatalText.indexOf(kAvailablePlatforms);
    if (at < 0)
        return {};
    QString list = fatalText.mid(at + kAvailablePlatforms.size()).section(QLatin1Char('\n'), 0, 0).trimmed();
    if (list.endsWith(QLatin1Char('.')))
        list.chop(1);
    return list.split(QStringLiteral(", "), Qt::SkipEmptyParts);
}

// What the platform plug-in itself said last ("could not connect to display :99").
QString pluginsLastWord(const std::vector<HeldMessage>& held) {
    for (auto message = held.rbegin(); message != held.rend(); ++message) {
        const QLatin1String category(message->category);
        if (category.startsWith(kPlatformCategory) && category != kPluginLoaderCategory)
            return message->text.trimmed();
    }
    return QString();
}

QString failureLine(const WatchState& watch, const QString& fatalText) {
    const QStringList requested = requestedPlatforms(watch.arguments);
    const QStringList available = availablePlatforms(fatalText);
    const bool anyKnown = std::any_of(requested.begin(), requested.end(),
                                      [&available](const QString& name) { return available.contains(name); });
    if (!requested.isEmpty() && !available.isEmpty() && !anyKnown)
        return QStringLiteral("%1: unknown platform \"%2\"; the platforms available are %3.")
            .arg(watch.program, requested.join(QLatin1Char(';')), available.join(QStringLiteral(", ")));
    QString reason;
    if (requested.isEmpty() || requested.contains(QStringLiteral("xcb")))
        reason = unnamedDisplayReason(optionValue(watch.arguments, QStringLiteral("-display")));
    if (reason.isEmpty())
        reason = pluginsLastWord(watch.held);
    if (reason.isEmpty())
        reason = fatalText.section(QLatin1Char('\n'), 0, 0).trimmed();
    return QStringLiteral("%1: no display can be opened (%2).").arg(watch.program, reason);
}

[[noreturn]] void endTheStart(const QString& failure) {
    const QByteArray line = failure.toLocal8Bit() + '\n';
    std::fputs(line.constData(), stderr);
    std::fflush(stderr);
    // Not exit: the application object, half made, must not be destroyed by the code that runs at exit.
    std::_Exit(kStartFailedExitCode);
}

void holdOrEndTheStart(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    WatchState& watch = *activeWatch;
    const std::lock_guard<std::mutex> lock(watch.guard);
    if (type == QtFatalMsg)
        endTheStart(failureLine(watch, text));
    watch.held.push_back({type, QByteArray(context.file), context.line, QByteArray(context.function),
                          QByteArray(context.category), text});
}
} // namespace

DisplayStartWatch::DisplayStartWatch(const QString& program, const QStringList& toolkitArguments) {
    activeWatch = std::make_unique<WatchState>();
    activeWatch->program = program;
    activeWatch->arguments = toolkitArguments;
    activeWatch->previous = qInstallMessageHandler(holdOrEndTheStart);
}

DisplayStartWatch::~DisplayStartWatch() {
    End();
}

void DisplayStartWatch::End() {
    if (activeWatch == nullptr)
        return;
    // A platform that started without a screen (a frame buffer that cannot be opened) aborts at the first window.
    if (QGuiApplication::primaryScreen() == nullptr)
        endTheStart(QStringLiteral("%1: no display can be opened (the platform \"%2\" found no screen).")
                        .arg(activeWatch->program, QGuiApplication::platformName()));
    qInstallMessageHandler(activeWatch->previous);
    const std::unique_ptr<WatchState> watch = std::move(activeWatch);
    for (const HeldMessage& message : watch->held) {
        const QMessageLogContext context(message.file.constData(), message.line, message.function.constData(),
                                         message.category.constData());
        qt_message_output(message.type, context, message.text);
    }
}
