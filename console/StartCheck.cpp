#include "console/StartCheck.h"

#include "console/ResourceStrings.h"
#include "console/StartLine.h"

#include <QRegularExpression>

#include <string_view>

namespace {
constexpr std::uint32_t kRomRateAt26MHz = 74880;
constexpr std::uint32_t kRomRateAt40MHz = 115200;
// Often enough that a start whose verdict needs a quiet spell ends soon after it.
constexpr std::chrono::milliseconds kTickInterval{100};
} // namespace

// Releases 2 to 4 print "Crystal is 26MHz", release 5 "Crystal frequency:  26MHz".
std::uint32_t bootRomRate(const QByteArrayList& toolOutputLines) {
    static const QRegularExpression crystal(QStringLiteral("^Crystal (is|frequency:)\\s*40\\s*MHz"));
    for (const QByteArray& line : toolOutputLines) {
        if (crystal.match(QString::fromLatin1(line.trimmed())).hasMatch())
            return kRomRateAt40MHz;
    }
    return kRomRateAt26MHz;
}

StartCheck::StartCheck(const QByteArray& port, std::uint32_t rate, QObject* parent)
    : BoardListening(port, rate, parent) {
    tick_.setInterval(kTickInterval);
    connect(&tick_, &QTimer::timeout, this, &StartCheck::judge);
}

QString StartCheck::heading() const {
    return unit1::boardstart().arg(rate());
}

QString StartCheck::notListenedLine(const QString& reason) const {
    return unit1::boardnotheard().arg(reason);
}

// The tool's own reset came before the port was open, and a USB adapter drops what arrives while no program has
// its port open: the board is restarted once more, so that its start is read from its first byte. A board without
// automatic reset ignores it, and one whose start waited in the port would otherwise be read twice.
void StartCheck::opened() {
    restartBoardAfresh();
    clock_.start();
    tick_.start();
}

void StartCheck::take(const QByteArray& bytes) {
    BoardListening::take(bytes);
    lastHeardAt_ = now();
    quietEnd_ = kQuietEnd; // a start by hand has come
    reader_.add(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), lastHeardAt_);
    judge();
}

StartCheck::Time StartCheck::now() const {
    return Time(clock_.elapsed());
}

void StartCheck::judge() {
    const Time at = now();
    if (const std::optional<StartVerdict> verdict = reader_.clearVerdict(at)) {
        finishWith({startLine(*verdict)});
        return;
    }
    if (at - lastHeardAt_ >= quietEnd_ || at >= deadline_)
        endWithoutClearVerdict();
}

// Nothing at all: the board did not restart. The user is told how to restart it by hand, and the start that
// follows is read as well.
void StartCheck::endWithoutClearVerdict() {
    const StartVerdict verdict = reader_.verdictSoFar();
    if (verdict == StartVerdict::Silent && !toldToResetByHand_) {
        toldToResetByHand_ = true;
        emit said(startLine(verdict));
        lastHeardAt_ = now();
        quietEnd_ = kWaitForResetByHand;
        deadline_ = lastHeardAt_ + kLongest;
        return;
    }
    finishWith(verdict == StartVerdict::Silent ? QStringList() : QStringList{startLine(verdict)});
}
