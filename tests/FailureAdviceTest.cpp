/*
 * Checks that the output of a failed esptool run leads to the right cause, and that the window's
 * log then ends with the advice for it. failedRuns crosses the releases with the table of
 * failures, and both halves draw on that list: one hands the transcripts straight to
 * failureCauseIn, the other replays them through a form and compares the end of its log in two
 * languages. RunOutput, which keeps only the end of a long output, is tested with failureCauseIn
 * on what it kept.
 */
#include "console/FailureCause.h"
#include "console/ToolOutput.h"
#include "tests/support/ConsoleProbe.h"
#include "tests/support/FormFixture.h"
#include "tests/support/InLanguage.h"
#include "tests/support/NamedCase.h"
#include "tests/support/Transcripts.h"

#include <QLocale>

#include <gmock/gmock.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace {

// One failing run of a real release, as its transcript and exit status keep it.
struct FailedRun {
    std::string release;
    std::string command; // the transcript's name, without ".out"
    // The expected answer, taken from kFailures and not from the transcript; outputOf and
    // exitStatusOf ignore it.
    FailureCause cause;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FailedRun. Without it a failure would show the object's raw bytes instead of, say,
// "v3.3.3/no_chip".
void PrintTo(const FailedRun& run, std::ostream* out) {
    *out << run.release << '/' << run.command;
}

// A new entry needs a transcript and an exit status for each release that failedRuns pairs it
// with, and its cause needs a sentence in both kEnglish and kFrench, since the log test looks it
// up with at().
const std::vector<std::pair<std::string, FailureCause>> kFailures = {{"no_chip", FailureCause::NoAnswer},
                                                                     {"port_missing", FailureCause::PortMissing},
                                                                     {"permission", FailureCause::PortForbidden},
                                                                     {"busy", FailureCause::PortBusy},
                                                                     {"size_MB", FailureCause::SizeRejected}};

// Releases 2 and 3 do not lock the port, so no other esptool can find it busy.
bool locksThePort(const std::string& release) {
    // Names are compared whole: a release added to kReleases counts as locking unless it is named
    // here, and then a "busy" transcript is expected of it.
    return release != "v2.1" && release != "v3.3.3";
}

std::vector<FailedRun> failedRuns() {
    std::vector<FailedRun> runs;
    // A release that does not lock the port gives four runs, without "busy"; one that does gives
    // five.
    for (const std::string& release : kReleases)
        for (const auto& [command, cause] : kFailures)
            if (command != "busy" || locksThePort(release))
                runs.push_back({release, command, cause});
    return runs;
}

QByteArray outputOf(const FailedRun& run) {
    return QByteArray::fromStdString(failureTranscript(run.release, run.command));
}

int32_t exitStatusOf(const FailedRun& run) {
    return recordedExitStatus(run.release, run.command);
}

// ---- Reading the cause

TEST(FailureCauseTest, EachReleasesFailureShowsItsCause) {
    for (const FailedRun& run : failedRuns())
        EXPECT_EQ(failureCauseIn(outputOf(run)), run.cause) << testing::PrintToString(run);
}

struct CauseCase {
    const char* name;
    QByteArray output;
    std::optional<FailureCause> cause;
};

// pyserial on Windows words a port error in the system's language; its exception's name and numbers stay.
TEST(FailureCauseTest, WindowsPortErrorsAreKnownByTheirExceptionInAnyLanguage) {
    // In releases 4 and 5 a missing and a busy port share the sentence "the port is busy or
    // doesn't exist", so only the exception in brackets tells them apart: FileNotFoundError with 2
    // means missing, PermissionError with 13 and 5 means busy. The first literal is split after
    // \xa9 because a hex escape takes in each hex digit that follows, and the "c" would otherwise
    // become part of it.
    const std::vector<CauseCase> cases = {
        {"missing, traceback of releases 2 and 3",
         "Traceback (most recent call last):\r\n  File \"esptool.py\", line 2524, in <module>\r\n"
         "serial.serialutil.SerialException: could not open port 'COM3': FileNotFoundError(2, 'Le fichier "
         "sp\xc3\xa9"
         "cifi\xc3\xa9 est introuvable.', None, 2)\r\n",
         FailureCause::PortMissing},
        {"missing, releases 4 and 5",
         "A fatal error occurred: Could not open COM3, the port is busy or doesn't exist.\r\n(could not open port "
         "'COM3': FileNotFoundError(2, 'Das System kann die angegebene Datei nicht finden.', None, 2))\r\n\r\n"
         "Hint: Check if the port is correct and ESP connected\r\n",
         FailureCause::PortMissing},
        {"missing, older Pythons",
         "serial.serialutil.SerialException: could not open port 'COM3': WindowsError(2, 'The system cannot find "
         "the file specified.')\r\n",
         FailureCause::PortMissing},
        {"busy, traceback of releases 2 and 3",
         "serial.serialutil.SerialException: could not open port 'COM9': PermissionError(13, 'Acc\xc3\xa8s "
         "refus\xc3\xa9.', None, 5)\r\n",
         FailureCause::PortBusy},
        {"busy, releases 4 and 5",
         "A fatal error occurred: Could not open COM9, the port is busy or doesn't exist.\r\n(could not open port "
         "'COM9': PermissionError(13, 'Access is denied.', None, 5))\r\n",
         FailureCause::PortBusy},
    };
    for (const CauseCase& c : cases)
        EXPECT_EQ(failureCauseIn(c.output), c.cause) << c.name;
}

// pyserial's exclusive use, which a serial monitor may ask for; the simulated tool reports a locked port so.
TEST(FailureCauseTest, PortAnotherProgramHasForItselfIsBusy) {
    EXPECT_EQ(failureCauseIn("A fatal error occurred: Could not open /dev/ttyUSB0, the port is busy or doesn't exist.\n"
                             "([Errno 16] could not open port /dev/ttyUSB0: [Errno 16] Device or resource busy: "
                             "'/dev/ttyUSB0')\n"),
              FailureCause::PortBusy);
}

// The cases share words with real causes, so a search for one loose phrase would fail here:
// "[Errno 2]" without a port, "could not open port" with errno 5, a rejected size other than 'MB',
// and 'MB' rejected for --flash_mode.
TEST(FailureCauseTest, OutputThatShowsNoKnownCauseGivesNone) {
    std::vector<CauseCase> cases = {
        {"no output", "", std::nullopt},
        {"another fatal error", "A fatal error occurred: Invalid head of packet (0x00)\n", std::nullopt},
        // "No such file" of the image, not of the port.
        {"a missing image",
         "esptool write_flash: error: argument <address> <filename>: [Errno 2] No such file or directory: "
         "'fw.bin'\n",
         std::nullopt},
        {"a port error of another kind",
         "([Errno 5] could not open port /dev/ttyUSB0: [Errno 5] Input/output error: '/dev/ttyUSB0')\n", std::nullopt},
        {"another size rejected",
         "esptool write_flash: error: argument --flash_size/-fs: 3MB is not a known flash size.\n", std::nullopt},
        {"'MB' rejected for another option",
         "esptool write_flash: error: argument --flash_mode/-fm: invalid choice: 'MB'\n", std::nullopt},
    };
    // What the releases print when all goes well.
    for (const std::string& release : kReleases)
        for (const char* command : {"read_mac", "flash_id", "chip_id", "erase_flash", "read_flash", "write_flash"})
            cases.push_back(
                {command, QByteArray::fromStdString(transcript(release + '/' + command + ".out")), std::nullopt});
    for (const CauseCase& c : cases)
        EXPECT_EQ(failureCauseIn(c.output), c.cause) << c.name << ' ' << c.output.left(80).toStdString();
}

// A long flash that then fails: its words come at the end of far more output than the window keeps the start of.
TEST(FailureCauseTest, RunOutputKeepsTheLastBytesHoweverMuchCameBefore) {
    // The line is 32 bytes long, so 128 copies make a chunk of 4096 bytes, and the 1024 chunks
    // added below come to 4 MiB.
    const QByteArray progress = QByteArray("Writing at 0x00004000... (45 %)\n").repeated(128);
    const QByteArray failure = outputOf({"v4.12.0", "port_missing", FailureCause::PortMissing});
    RunOutput output;
    for (int chunk = 0; chunk < 1024; ++chunk)
        output.add(progress);
    // Small pieces let the failure's words fall across two calls of add, so the cause is found
    // only if the kept end joins them up again.
    for (const std::string& piece : cutIntoChunks(failure.toStdString(), 100))
        output.add(QByteArray::fromStdString(piece));

    EXPECT_EQ(output.end().size(), RunOutput::kKeptEndBytes);
    EXPECT_TRUE(output.end().endsWith(failure));
    EXPECT_EQ(failureCauseIn(output.end()), FailureCause::PortMissing);

    // One call with more than the whole window holds: three windows of dots and then the failure.
    // Only the tail of this call may remain, nothing of the progress lines added before.
    const QByteArray flood(3 * RunOutput::kKeptEndBytes, '.');
    output.add(flood + failure);
    EXPECT_EQ(output.end(), (flood + failure).right(RunOutput::kKeptEndBytes));
}

// ---- The advice in the window

struct Language : NamedCase<Language> {
    std::optional<QLocale> locale; // none: the default texts
    QString failedLine;            // with the exit status as %1
    std::map<FailureCause, QString> advice;
};

const Language kEnglish = {
    "English",
    std::nullopt,
    "esptool.exe failed (exit status %1).",
    {{FailureCause::NoAnswer, "The board does not answer: check the cable and the port, and hold the board's FLASH or "
                              "BOOT button while it resets."},
     {FailureCause::PortMissing, "The port does not exist: plug the board in, then press Refresh beside Serial Port."},
     {FailureCause::PortForbidden, "You may not open the port: on Linux, join the group that owns it, such as dialout, "
                                   "then log out and log in again."},
     {FailureCause::PortBusy, "The port is busy: close the other program that uses it, such as a serial monitor."},
     {FailureCause::SizeRejected,
      "The tool rejected the flash size \"MB\": choose a flash size, or press Detect first."}}};

const Language kFrench = {
    "French",
    QLocale(QLocale::French, QLocale::France),
    "esptool.exe a échoué (code de sortie %1).",
    {{FailureCause::NoAnswer, "La carte ne répond pas : vérifiez le câble et le port, et maintenez le bouton FLASH ou "
                              "BOOT de la carte pendant qu'elle redémarre."},
     {FailureCause::PortMissing,
      "Le port n'existe pas : branchez la carte, puis appuyez sur Actualiser à côté de Port série."},
     {FailureCause::PortForbidden, "Vous ne pouvez pas ouvrir le port : sous Linux, rejoignez le groupe qui le "
                                   "possède, par exemple dialout, puis fermez la session et rouvrez-la."},
     {FailureCause::PortBusy,
      "Le port est occupé : fermez l'autre programme qui l'utilise, par exemple un moniteur série."},
     {FailureCause::SizeRejected, "L'outil a refusé la taille de flash « MB » : choisissez une taille de flash, ou "
                                  "appuyez d'abord sur Détecter."}}};

// A run of the window fed a tool's output as the runner hands it over, then the end call.
class FailureAdviceTest : public FormFixture {
protected:
    // Plays one whole run into a form from createForm. The output comes first, then the exit
    // status through toolEnded, then end; the log is read only after that, so it includes what the
    // console writes as the run closes.
    QString logAfterRun(RunMode mode, const QByteArray& output, int32_t exitStatus) {
        TForm1& form = createForm();
        ConsoleProbe::startRun(form.console(), mode);
        for (const std::string& chunk : cutIntoChunks(output.toStdString(), 4096))
            ConsoleProbe::chunk(form.console(), QByteArray::fromStdString(chunk));
        TRunEnd end;
        end.ExitStatus = exitStatus;
        ConsoleProbe::toolEnded(form.console(), end);
        ConsoleProbe::end(form.console());
        return form.memLog->toPlainText();
    }
};

class AdviceAfterFailureTest : public FailureAdviceTest,
                               public testing::WithParamInterface<std::tuple<FailedRun, Language>> {};

TEST_P(AdviceAfterFailureTest, LogEndsWithTheToolsWordsTheFailureAndItsAdvice) {
    const auto& [failedRun, language] = GetParam();
    // A named object, so that it lives until the test ends and covers both the making of the form
    // and the writing of the log; an unnamed temporary would be gone at the semicolon.
    const InLanguage inLanguage(language.locale);
    // A rejected flash size belongs to a run that writes, so it is replayed as Flash; the failures
    // of port and board are replayed as MacAddress.
    const RunMode mode = failedRun.cause == FailureCause::SizeRejected ? RunMode::Flash : RunMode::MacAddress;
    const int32_t exitStatus = exitStatusOf(failedRun);

    const QString log = logAfterRun(mode, outputOf(failedRun), exitStatus);

    // The leading line break demands that the failure sentence starts a line of its own, and
    // endsWith that nothing follows the advice. For exit status 2 the first of the two lines is
    // "esptool.exe failed (exit status 2)." in English.
    const QString lastLines = '\n' + language.failedLine.arg(exitStatus) + '\n' + language.advice.at(failedRun.cause);
    EXPECT_TRUE(log.endsWith(lastLines)) << log.right(400).toStdString();
    // The first trimmed drops the final line break, or last() would be an empty piece; the second
    // drops any indentation of the last line: "a\n  b\r\n" gives "b".
    const QString toolsWords = QString::fromUtf8(outputOf(failedRun).trimmed().split('\n').last()).trimmed();
    EXPECT_TRUE(log.contains(toolsWords)) << toolsWords.toStdString(); // the tool's own words stay
}

// GoogleTest accepts only letters, digits and underscores in these names and wants each one
// unique, hence the replaced dots and the three parts: "v4.12.0", "busy" and "English" become
// "v4_12_0_busy_English".
std::string runName(const testing::TestParamInfo<std::tuple<FailedRun, Language>>& info) {
    const auto& [failedRun, language] = info.param;
    std::string release = failedRun.release;
    std::replace(release.begin(), release.end(), '.', '_');
    return release + '_' + failedRun.command + '_' + language.name;
}

INSTANTIATE_TEST_SUITE_P(Releases, AdviceAfterFailureTest,
                         testing::Combine(testing::ValuesIn(failedRuns()), testing::Values(kEnglish, kFrench)),
                         runName);

struct NoAdviceCase {
    const char* name;
    QByteArray output;
    int32_t exitStatus;
    // The last line of the log once blank space at its end is trimmed: the window's failure
    // sentence, or the tool's own last line when the window must add nothing.
    QString lastLine;
};

TEST_F(FailureAdviceTest, NoAdviceWithoutAKnownCauseOrAfterSuccess) {
    // A recorded failure replayed with exit status 0: its words match a cause, so only the status
    // can hold back the advice.
    const QByteArray noChip = outputOf({"v4.12.0", "no_chip", FailureCause::NoAnswer});
    const std::vector<NoAdviceCase> cases = {
        {"a failure whose output shows no known cause", "A fatal error occurred: Invalid head of packet (0x00)\n", 2,
         kEnglish.failedLine.arg(2)},
        {"a run that ended well, whatever it printed", noChip, 0,
         "For troubleshooting steps visit: https://docs.espressif.com/projects/esptool/en/latest/troubleshooting.html"},
    };
    for (const NoAdviceCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString log = logAfterRun(RunMode::Erase, c.output, c.exitStatus);

        EXPECT_EQ(log.trimmed().split('\n').last(), c.lastLine);
        // Each English sentence is tried, so that advice for a wrong cause is noticed too.
        for (const auto& [cause, advice] : kEnglish.advice)
            EXPECT_FALSE(log.contains(advice)) << advice.toStdString();
    }
}

} // namespace
