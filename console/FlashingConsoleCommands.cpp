#include "console/FlashingConsole.h"
#include "console/ImageCheck.h"
#include "console/Questions.h"
#include "console/ResourceStrings.h"
#include "platform/qt/Platform.h"

#include <QDir>
#include <QFileInfo>

#include <cstdint>
#include <vector>

namespace {
constexpr int kSizeFactor = 100000; // 1, 2, 4, 8 become 0x100000 ... 0x800000: the size in bytes, read as hex

bool confirmed(const QString& caption) {
    return answeredYes(caption, unit1::areyousure(), true);
}

constexpr std::uint64_t kMebibyte = 1024 * 1024;

QString problemText(ImageProblem problem, const QString& name, std::uint64_t size, const QByteArray& flashSize) {
    switch (problem) {
    case ImageProblem::NotRegularFile:
        return unit1::imagenotfile().arg(name);
    case ImageProblem::Empty:
        return unit1::imageempty().arg(name);
    case ImageProblem::NotApplicationImage:
        return unit1::imagenotapplication().arg(name);
    case ImageProblem::LargerThanFlash:
        return unit1::imagetoolarge().arg(name, QString::number(size), QString::fromLocal8Bit(flashSize));
    }
    return QString();
}

QByteArray backupLength(const QByteArray& sizeText) {
    return "0x" + QByteArray::number(sizeText.toInt() * kSizeFactor);
}
} // namespace

// Every command in one protocol: refused while a run is active, then its own checks and questions, then the
// run, which Exec refuses in turn if another started while a question was open. What the tool is handed is read
// after the questions: the board may have gone meanwhile.
void FlashingConsole::runCommand(RunMode mode, const CommandArguments& arguments) {
    if (!readyForCommand())
        return;
    if (const std::optional<QByteArrayList> ready = arguments(choices_.choices()))
        Exec(toolName_, *ready, mode);
}

void FlashingConsole::flash() {
    runCommand(RunMode::Flash, [this](const ConsoleChoices& chosen) { return flashArguments(chosen); });
}

void FlashingConsole::erase() {
    runCommand(RunMode::Erase, [this](const ConsoleChoices& chosen) { return eraseArguments(chosen); });
}

void FlashingConsole::backup() {
    runCommand(RunMode::Backup, [this](const ConsoleChoices& chosen) { return backupArguments(chosen); });
}

std::optional<QByteArrayList> FlashingConsole::flashArguments(const ConsoleChoices& chosen) {
    if (firmwareList_.isEmpty() || !isImageIndex(chosen.firmwareIndex) || chosen.portIndex < 0 ||
        chosen.flashModeIndex < 0) {
        platform().showInformation(unit1::chooseoption());
        return std::nullopt;
    }
    if (!imageAccepted(firmwareList_.at(chosen.firmwareIndex), chosen))
        return std::nullopt;
    const std::optional<ConsoleChoices> now = choicesAfterQuestions();
    if (!now)
        return std::nullopt;
    return transferArguments(now->port, rateAt(kTransferRates, now->rateIndex)) +
           QByteArrayList{subcommandOf(RunMode::Flash),
                          "--flash_mode",
                          now->flashMode,
                          "--flash_size",
                          now->flashSize + "MB",
                          "--flash_freq",
                          now->frequency,
                          "0x0",
                          firmwareList_.at(now->firmwareIndex)};
}

bool FlashingConsole::isImageIndex(int index) const {
    return index >= 0 && index < firmwareList_.size();
}

// A good image asks nothing. One that would leave a board that does not start, or that the tool may read for
// ever, is written only on the user's Yes; one that cannot be read is left to the tool, which says why.
bool FlashingConsole::imageAccepted(const QByteArray& image, const ConsoleChoices& chosen) {
    const std::string path = image.toStdString();
    std::vector<ImageProblem> problems{ImageProblem::NotRegularFile};
    std::uint64_t size = 0;
    if (!presentButNotRegularFile(path)) {
        const std::optional<ImageStart> start = readImageStart(path);
        if (!start)
            return true;
        const std::optional<std::uint64_t> flashBytes =
            chosen.flashSizeIndex >= 0 ? std::optional<std::uint64_t>(chosen.flashSize.toULongLong() * kMebibyte)
                                       : std::nullopt;
        problems = imageProblems(*start, flashBytes);
        size = start->size;
    }
    if (problems.empty())
        return true;
    const QString name = QFileInfo(QString::fromLocal8Bit(image)).fileName();
    QStringList lines;
    for (const ImageProblem problem : problems)
        lines << problemText(problem, name, size, chosen.flashSize);
    lines << unit1::flashanyway();
    return answeredYes(unit1::checkimage(), lines.join('\n'), false);
}

// The box follows the system's ports, but perhaps not yet: it is brought up to date first. A port that left
// while a question was open may by now be another board's name, or no board's: the box then has no choice.
std::optional<ConsoleChoices> FlashingConsole::choicesAfterQuestions() {
    followSystemPorts();
    const ConsoleChoices now = choices_.choices();
    if (now.portIndex >= 0)
        return now;
    platform().showInformation(unit1::choosecomport());
    return std::nullopt;
}

std::optional<QByteArrayList> FlashingConsole::eraseArguments(const ConsoleChoices& chosen) {
    if (chosen.port.isEmpty()) {
        platform().showInformation(unit1::choosecomport());
        return std::nullopt;
    }
    if (!confirmed(unit1::eraseesp())) {
        platform().showInformation(unit1::cancelerase());
        return std::nullopt;
    }
    const std::optional<ConsoleChoices> now = choicesAfterQuestions();
    if (!now)
        return std::nullopt;
    return portArguments(now->port) << subcommandOf(RunMode::Erase);
}

std::optional<QByteArrayList> FlashingConsole::backupArguments(const ConsoleChoices& chosen) {
    if (chosen.portIndex < 0) {
        platform().showInformation(unit1::choosecomport());
        return std::nullopt;
    }
    if (chosen.flashSizeIndex < 0) {
        platform().showInformation(unit1::chooseram());
        return std::nullopt;
    }
    prepareBackupDialog();
    if (!SaveDialog1.Execute())
        return std::nullopt;
    // The tool itself replaces the file; only the user can allow that.
    if (QFileInfo(SaveDialog1.FileName).isFile() && !confirmed(unit1::writeesp()))
        return std::nullopt;
    const std::optional<ConsoleChoices> now = choicesAfterQuestions();
    if (!now)
        return std::nullopt;
    return transferArguments(now->port, rateAt(kTransferRates, now->rateIndex)) +
           QByteArrayList{subcommandOf(RunMode::Backup), "0x0", backupLength(now->flashSize),
                          SaveDialog1.FileName.toLocal8Bit()};
}

// Nothing of an earlier backup is reused: every press starts in the working folder with "backup.bin".
void FlashingConsole::prepareBackupDialog() {
    SaveDialog1.InitialDir = QDir::currentPath();
    SaveDialog1.setDefaultExt(QStringLiteral("bin"));
    SaveDialog1.FileName = QStringLiteral("backup.bin");
    SaveDialog1.Filter = QStringLiteral("bin files|*.bin");
    SaveDialog1.Title = QStringLiteral("Save firmware ...");
}
