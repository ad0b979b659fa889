/*
 * Drives the main form and its tool runner through whole runs and checks what the user sees: the
 * log, the progress bar, the status, the action buttons and the messages. Some tests install a
 * helper program under the tool's name, start it with Exec and wait with waitForRunEnd. Others
 * start no process: ConsoleProbe puts the runner in the running state, then chunkCall hands over
 * output and endCall ends the run, in that order. The tests create the form before either kind of
 * run, and the runner's mode decides whether output moves the bar or ends as a detected value.
 */
#include "app/ToolLog.h"
#include "runner/ShellCommandRunner.h"
#include "tests/support/ChildProcesses.h"
#include "tests/support/ConsoleProbe.h"
#include "tests/support/HelperPrograms.h"
#include "tests/support/InLanguage.h"
#include "tests/support/NamedCase.h"
#include "tests/support/Pattern.h"
#include "tests/support/ToolRunFixture.h"
#include "tests/support/Transcripts.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QScrollBar>
#include <QTextBlock>

#include <gmock/gmock.h>

#include <optional>
#include <vector>

namespace {

using testing::ElementsAre;

// What the working folder holds instead of the tool: nothing, or something named like it that is not it.
struct NoTool : NamedCase<NoTool> {
    QString path; // empty: nothing there
    bool folder;  // a folder at `path` instead of the program
};

// WithParamInterface adds only the parameter; TestWithParam would bring in testing::Test a second
// time next to the one ToolRunTest has.
class NoToolTest : public ToolRunTest, public testing::WithParamInterface<NoTool> {};

// Exec must give up before it touches anything, so the kept output, the log and the bar are first
// given values that a reset at the start of a run would change.
TEST_P(NoToolTest, OnlyShowsTheMessage) {
    const NoTool& noTool = GetParam();
    if (noTool.folder) {
        ASSERT_TRUE(QDir().mkpath(noTool.path));
    } else if (!noTool.path.isEmpty()) {
        // For "sub/esptool.exe" this makes "sub"; for a name without a folder the path is ".",
        // which is there already.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(noTool.path).path()));
        installHelperAsTool("print_args", noTool.path);
    }
    TForm1& form = createForm();
    // Drops what creating the form may have shown, so the list below holds only Exec's message.
    scripted.informations.clear();
    feedRun(RunMode::Erase, "previous output");
    form.memLog->setPlainText("previous run");
    form.prgAvance->setValue(42);

    run().Exec(run().toolName(), {"--port", "COM1", "erase_flash"}, RunMode::Erase);

    EXPECT_THAT(scripted.informations, ElementsAre("Esptool not available"));
    EXPECT_TRUE(noRunStarted());
    EXPECT_EQ(form.memLog->toPlainText(), "previous run");
    EXPECT_EQ(form.prgAvance->value(), 42);
    EXPECT_EQ(statusText(form), "STOPPED");
    // Exec was asked for an Erase run, but without a run no mode may stay behind.
    EXPECT_EQ(run().currentMode(), RunMode::None);
    EXPECT_EQ(run().outputText(), "previous output");
    EXPECT_THAT(actionButtonsHidden(), ElementsAre(false, false, false, false));
}

// A folder with the tool's name, a file further down and a longer name must all count as absent:
// only a file of that name directly in the working folder is the tool.
INSTANTIATE_TEST_SUITE_P(Folders, NoToolTest,
                         testing::Values(NoTool{"EmptyFolder", QString(), false},
                                         NoTool{"FolderNamedLikeTheTool", QStringLiteral("esptool.exe"), true},
                                         NoTool{"ToolInASubFolder", QStringLiteral("sub/esptool.exe"), false},
                                         NoTool{"ToolNameWithAnotherEnding", QStringLiteral("esptool.exe.bak"), false}),
                         testing::PrintToStringParamName());

// Exec may be reached with the buttons already hidden, as in a detection chain. Ending without a
// run must show them again, or the user could start nothing more with them.
TEST_F(ToolRunTest, WithoutToolShowsHiddenActionButtonsAgainAfterTheMessage) {
    TForm1& form = createForm();
    form.setActionButtonsVisible(false);
    std::vector<bool> hiddenDuringMessage;
    // Looked at while the message is up, because after Exec the buttons are shown and the order
    // could no longer be told.
    scripted.onInformation = [&](const QString&) { hiddenDuringMessage = actionButtonsHidden(); };

    run().Exec(run().toolName(), {"--port", "COM1", "chip_id"}, RunMode::None);

    EXPECT_THAT(hiddenDuringMessage, ElementsAre(true, true, true, true));
    EXPECT_THAT(actionButtonsHidden(), ElementsAre(false, false, false, false));
}

TEST_F(ToolRunTest, RunsThroughRunningStatusToStoppedStatus) {
    installHelperAsTool("print_args");
    TForm1& form = createShownForm();
    // Leftovers of an earlier run, which Exec has to clear from the kept output, the log and the
    // bar.
    feedRun(RunMode::Erase, "old\n");
    form.memLog->setPlainText("previous run");
    form.prgAvance->setValue(55);

    run().Exec(run().toolName(), {"--port", "my port", "erase_flash"}, RunMode::Erase);

    // Read before waitForRunEnd, so this is the state Exec itself leaves.
    EXPECT_EQ(statusText(form), "RUNNING");
    EXPECT_EQ(form.prgAvance->value(), 0);
    EXPECT_THAT(actionButtonsHidden(), ElementsAre(true, true, true, true));
    EXPECT_EQ(form.memLog->toPlainText(), "");
    EXPECT_TRUE(run().outputLines().isEmpty());
    EXPECT_EQ(run().outputText(), "");
    EXPECT_NE(run().activeRun(), nullptr);

    ASSERT_TRUE(waitForRunEnd());

    EXPECT_EQ(statusText(form), "STOPPED");
    EXPECT_EQ(form.prgAvance->value(), 100);
    EXPECT_THAT(actionButtonsHidden(), ElementsAre(false, false, false, false));
    EXPECT_EQ(run().currentMode(), RunMode::None);
    // "my port" comes back as one line: an argument with a blank reaches the tool in one piece.
    EXPECT_EQ(run().outputText(), "--port\nmy port\nerase_flash\n");
    // Has no empty last line, unlike the log below: the kept lines end at a line feed, the screen
    // goes on after it.
    EXPECT_THAT(run().outputLines(), ElementsAre("--port", "my port", "erase_flash"));
    // The output as a terminal shows it, the cursor on the empty line after the last line feed.
    EXPECT_EQ(form.memLog->toPlainText(), "--port\nmy port\nerase_flash\n");
    EXPECT_TRUE(scripted.informations.isEmpty());
}

TEST_F(ToolRunTest, ToolNameDifferingInLetterCaseCountsAsPresentAndRuns) {
    installHelperAsTool("print_args", "EspTool.EXE");
    createShownForm();

    run().Exec(run().toolName(), {"ran"}, RunMode::Erase);
    ASSERT_TRUE(waitForRunEnd());

    EXPECT_TRUE(scripted.informations.isEmpty());
    EXPECT_EQ(run().outputText(), "ran\n");
}

TEST_F(ToolRunTest, DetectionRunShowsItsResultAndClearsTheLog) {
    installHelperAsTool("print_args");
    TForm1& form = createShownForm();

    // The helper prints one argument per line, so the MAC line gets index 7.
    run().Exec(run().toolName(), {"0", "1", "2", "3", "4", "5", "6", "MAC: 5c:cf:7f:12:34:56", "8"},
               RunMode::MacAddress);
    ASSERT_TRUE(waitForRunEnd());

    EXPECT_EQ(form.lblMacAddress->text(), "Mac Address : 5c:cf:7f:12:34:56");
    // A detection run that found its value clears the log, but the run keeps its nine output
    // lines.
    EXPECT_EQ(form.memLog->toPlainText(), "");
    EXPECT_EQ(run().outputLines().size(), 9);
}

struct UnstartableTool {
    const char* name;
    QByteArray content;
    QFile::Permissions permissions;
    std::optional<QLocale> language; // none: the default texts
    const char* logLine;             // a pattern
    QString status;
};

// A failed start still ends the way a run does, so the test waits for it: the end carries
// StartError, and the bar stands at 0 where a run that succeeded would fill it.
TEST_F(ToolRunTest, ToolThatCannotStartEndsTheRunWithOneLogLineAndAnEmptyBar) {
    const QFile::Permissions readWrite = QFile::ReadOwner | QFile::WriteOwner;
    const QLocale french(QLocale::French, QLocale::France);
    const std::vector<UnstartableTool> tools = {
        {"not executable", "MZ\x90", readWrite, std::nullopt, "esptool\\.exe could not be started: .+", "STOPPED"},
        {"not a program", "MZ\x90", readWrite | QFile::ExeOwner, std::nullopt, "esptool\\.exe could not be started: .+",
         "STOPPED"},
        {"not executable, in French", "MZ\x90", readWrite, french, "esptool\\.exe n'a pas pu être démarré : .+",
         "ARRÊTÉ"},
    };
    TForm1& form = createShownForm();
    for (const UnstartableTool& tool : tools) {
        SCOPED_TRACE(tool.name);
        // In force for this round only; it must be set before Exec, as the texts compared below
        // depend on it.
        const InLanguage inLanguage(tool.language);
        QFile::remove("esptool.exe");
        installFile("esptool.exe", tool.content, tool.permissions);

        run().Exec(run().toolName(), {"--port", "COM1", "write_flash"}, RunMode::Flash);
        ASSERT_TRUE(waitForRunEnd());

        EXPECT_THAT(form.memLog->toPlainText().toStdString(), testing::MatchesRegex(tool.logLine));
        EXPECT_EQ(statusText(form), tool.status);
        EXPECT_EQ(form.prgAvance->value(), 0);
        EXPECT_TRUE(run().runEnd().StartError.has_value());
        EXPECT_EQ(run().outputText(), "");
    }
}

// How a run that started ends, by the tool's exit status: a failure empties the bar and says so last.
struct ExitStatusCase {
    const char* name;
    int32_t exitStatus;
    std::optional<QLocale> language; // none: the default texts
    int progress;
    // What follows "Writing at 0x00004000... " in the log. The output ends in a line feed, so a
    // failure line starts on a line of its own.
    QString lastLogLines;
    QString status;
};

TEST_F(ToolRunTest, EndOfRunShowsWhetherTheToolFailed) {
    const QByteArray output = "Writing at 0x00004000... (45 %)\n";
    const std::vector<ExitStatusCase> cases = {
        {"success", 0, std::nullopt, 100, "(45 %)\n", "STOPPED"},
        {"failure", 2, std::nullopt, 0, "(45 %)\nesptool.exe failed (exit status 2).", "STOPPED"},
        {"failure in French", 2, QLocale(QLocale::French, QLocale::France), 0,
         "(45 %)\nesptool.exe a échoué (code de sortie 2).", "ARRÊTÉ"},
    };
    installHelperAsTool("sleep_then_write");
    TForm1& form = createShownForm();
    for (const ExitStatusCase& c : cases) {
        SCOPED_TRACE(c.name);
        const InLanguage inLanguage(c.language);

        run().Exec(run().toolName(), {"0", output, QByteArray::number(c.exitStatus)}, RunMode::Flash);
        ASSERT_TRUE(waitForRunEnd());

        EXPECT_EQ(run().runEnd().ExitStatus, c.exitStatus);
        EXPECT_EQ(form.prgAvance->value(), c.progress);
        EXPECT_EQ(form.memLog->toPlainText().toStdString(),
                  ("Writing at 0x00004000... " + c.lastLogLines).toStdString());
        EXPECT_EQ(statusText(form), c.status);
        // The failure line is the log's alone; the kept output holds just what the tool wrote.
        EXPECT_EQ(run().outputText(), output);
        EXPECT_THAT(actionButtonsHidden(), ElementsAre(false, false, false, false));
    }
}

// A tool that ended by itself with the status a killed tool has was not killed; the bar stays empty.
TEST_F(ToolRunTest, FailureLineTellsAToolThatEndedWithAKilledToolsStatusFromAKilledOne) {
    createShownForm();

    runFailingTool("sleep_then_write", {"0", kFailingOutput, "137"});

    // 137 is 128 + 9, the value a tool stopped by signal 9 also gives, so the status alone cannot
    // tell the two apart; TermSignal, 0 here, does.
    EXPECT_EQ(run().runEnd().ExitStatus, 137);
    EXPECT_EQ(run().runEnd().TermSignal, 0);
    expectFailureShown("esptool.exe failed (exit status 137).");
}

// The width the tool wraps its messages at is the one its words are read at, whatever width the user's own
// environment exports.
TEST_F(ToolRunTest, ToolGetsAPlainTextEnvironment) {
    const ScopedEnvironmentVariable term("TERM", "xterm-256color");
    // No value removes the variable, so a NO_COLOR=1 seen by the tool must come from the runner.
    const ScopedEnvironmentVariable noColor("NO_COLOR", std::nullopt);
    const ScopedEnvironmentVariable passed("FLASHDOCK_PASSED", "kept");
    installHelperAsTool("print_environment");
    createShownForm();
    for (const std::optional<std::string>& exported :
         {std::optional<std::string>("40"), std::optional<std::string>("80"), std::optional<std::string>("200"),
          std::optional<std::string>()}) {
        SCOPED_TRACE(exported.value_or("none"));
        const ScopedEnvironmentVariable columns("COLUMNS", exported);

        run().Exec(run().toolName(), {}, RunMode::Erase);
        ASSERT_TRUE(waitForRunEnd());

        // Whatever COLUMNS was, the tool sees 80; FLASHDOCK_PASSED shows that a variable of the
        // user's own still goes through. The expected list is in alphabetical order, not in the
        // order the names are asked for.
        EXPECT_EQ(variablesNamed(run().outputText().toStdString(), {"TERM", "NO_COLOR", "FLASHDOCK_PASSED", "COLUMNS"}),
                  (std::vector<std::string>{"COLUMNS=80", "FLASHDOCK_PASSED=kept", "NO_COLOR=1", "TERM=dumb"}));
    }
}

// A tool that leaves a background process behind, which holds the output pipe open for minutes.
TEST_F(ToolRunTest, RunEndsOnceTheToolHasEndedThoughABackgroundProcessHoldsItsOutput) {
    installHelperAsTool("leave_background_child");
    TForm1& form = createShownForm();

    run().Exec(run().toolName(), {"100000"}, RunMode::Erase);
    // Only noted here and checked further down: the background process has to be killed first, or
    // a failing test would leave it running.
    const bool ended = waitForRunEnd();
    // The output's first line is the background process's id; the pattern bytes follow.
    const qsizetype idEnd = run().outputText().indexOf('\n');
    ASSERT_GE(idEnd, 0);
    killProcess(run().outputText().left(idEnd).toLong());
    // With the background process gone its end of the pipe is closed, so a run that did wait for
    // it can end now.
    if (!ended) {
        ASSERT_TRUE(waitForRunEnd());
    }

    EXPECT_TRUE(ended) << "the run waited for the background process";
    EXPECT_EQ(statusText(form), "STOPPED");
    EXPECT_EQ(form.prgAvance->value(), 100);
    // Compared inside EXPECT_TRUE, so a failure does not print 100000 bytes twice. That many do
    // not fit into a Linux pipe's usual 65536, so reading must have gone on while the tool wrote.
    EXPECT_TRUE(run().outputText().mid(idEnd + 1).toStdString() == patternBytes(0, 100000)) << "output lost";
}

struct ProgressByMode {
    RunMode mode;
    int progress;
    int atTheEnd; // a detection run that reported no value has failed
};

TEST_F(ToolRunTest, OnlyFlashAndBackupRunsMoveTheProgressBar) {
    const std::vector<ProgressByMode> cases = {{RunMode::Flash, 45, 100},
                                               {RunMode::Backup, 45, 100},
                                               {RunMode::Erase, 0, 100},
                                               {RunMode::MacAddress, 0, 0},
                                               {RunMode::None, 0, 100}};
    TForm1& form = createForm();
    for (const ProgressByMode& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.mode));
        form.prgAvance->setValue(0);
        ConsoleProbe::startRun(run(), c.mode);

        chunkCall(form, "Writing at 0x00004000... (45 %)");
        EXPECT_EQ(form.prgAvance->value(), c.progress);
        // Ends in the middle of a report, which must neither move the bar nor set it back.
        chunkCall(form, "Writing at 0x00008000... (");
        EXPECT_EQ(form.prgAvance->value(), c.progress);
        // No MAC line came, so the MacAddress run ends as failed with 0, and the others fill the
        // bar.
        endCall(form);
        EXPECT_EQ(form.prgAvance->value(), c.atTheEnd);
    }
}

// The output cut into the pieces the tool writes one at a time: a progress report goes back to the start of its
// line with CR, every other line ends with LF.
std::vector<QByteArray> cutIntoWrites(const std::string& output) {
    // There must always be a last piece to append to, which is why the list starts with an empty
    // one. A CR opens a new piece unless the current one is empty, and an LF closes its piece:
    // "\rA\rB\nC" becomes "\rA", "\rB\n" and "C".
    std::vector<QByteArray> writes{QByteArray()};
    for (const char c : output) {
        if (c == '\r' && !writes.back().isEmpty())
            writes.emplace_back();
        writes.back() += c;
        if (c == '\n')
            writes.emplace_back();
    }
    // Output ending in LF, or no output at all, leaves an empty piece at the end that stands for
    // no write.
    if (writes.back().isEmpty())
        writes.pop_back();
    return writes;
}

struct ReleaseFlash : NamedCase<ReleaseFlash> {
    const char* release;
    std::vector<int> bar; // every position the bar takes, in order
};

// Report n of 19 stands at n * 100 / 19 rounded down: the third is 15.8, shown as 15.
const std::vector<int> kWholePercentReports = {5,  10, 15, 21, 26, 31, 36, 42, 47, 52,
                                               57, 63, 68, 73, 78, 84, 89, 94, 100};

class ReleaseFlashTest : public ToolRunTest, public testing::WithParamInterface<ReleaseFlash> {};

// As the tool writes its reports, and one byte at a time, as a wrapper or a slow pipe may hand them over.
TEST_P(ReleaseFlashTest, BarRisesReportByReportToOneHundredWhateverTheChunks) {
    const std::string output = transcript(std::string(GetParam().release) + "/write_flash.out");
    std::vector<QByteArray> bytes;
    for (const char byte : output)
        bytes.emplace_back(1, byte);
    for (const auto& [chunking, chunks] : {std::pair("as written", cutIntoWrites(output)), std::pair("bytes", bytes)}) {
        SCOPED_TRACE(chunking);
        TForm1& form = createForm();
        ConsoleProbe::startRun(run(), RunMode::Flash);
        std::vector<int> bar;
        // Connected after startRun, so setting the bar for the new run is not recorded.
        // QProgressBar signals only changes, so a percentage reported twice, or the 100 at the
        // end, appears once.
        QObject::connect(form.prgAvance, &QProgressBar::valueChanged, [&bar](int value) { bar.push_back(value); });

        for (const QByteArray& chunk : chunks)
            chunkCall(form, chunk);
        endCall(form);

        EXPECT_EQ(bar, GetParam().bar);
        EXPECT_EQ(form.prgAvance->value(), 100);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Releases, ReleaseFlashTest,
    testing::Values(ReleaseFlash{"esptool2x", "v2.1", kWholePercentReports},
                    ReleaseFlash{"esptool3x", "v3.3.3", kWholePercentReports},
                    ReleaseFlash{"esptool4x", "v4.12.0", kWholePercentReports},
                    // 5.3%, 10.7%, ... rounded down; its first report, 0.0%, leaves the bar where the run put it.
                    ReleaseFlash{"esptool5x",
                                 "v5.3.1",
                                 {5, 10, 16, 21, 26, 32, 37, 42, 48, 53, 58, 64, 69, 74, 80, 85, 90, 96, 100}}),
    testing::PrintToStringParamName());

// Only the start of a run's output is kept; the bar still follows the tool to the end.
TEST_F(ToolRunTest, BarFollowsTheToolPastTheKeptStartOfItsOutput) {
    TForm1& form = createForm();
    ConsoleProbe::startRun(run(), RunMode::Backup);

    chunkCall(form, "Reading at 0x00000000... (5 %)\n");
    // 4096 bytes per line, handed over 512 times: 2 MiB, twice the 1 << 20 bytes that the flood
    // test below allows the kept output.
    const QByteArray traceLine = QByteArray(4095, '.') + '\n';
    for (qsizetype written = 0; written < 2 * (1 << 20); written += traceLine.size())
        chunkCall(form, traceLine);
    chunkCall(form, "Reading at 0x00200000... (45 %)\n");

    EXPECT_EQ(form.prgAvance->value(), 45);
}

TEST_F(ToolRunTest, EndCallAddsNoLineOfItsOwn) {
    TForm1& form = createForm();
    ConsoleProbe::startRun(run(), RunMode::Erase);

    chunkCall(form, "Erasing flash");
    endCall(form);

    EXPECT_EQ(form.memLog->toPlainText(), "Erasing flash");
    EXPECT_EQ(run().outputText(), "Erasing flash");
}

struct LogCase {
    const char* name;
    std::vector<QByteArray> chunks;
    QString shown;
};

TEST_F(ToolRunTest, LogShowsWhatATerminalWouldShow) {
    // The backspace case steps back over exactly the ten characters of "4096 (0 %)". Had the
    // second text been shorter, the rest of the first would stay visible.
    const std::vector<LogCase> cases = {
        {"chunk boundaries add no line breaks",
         {"Conn", "ecting...\nChip is ", "ESP8266\n"},
         "Connecting...\nChip is ESP8266\n"},
        {"progress after carriage returns",
         {"\rWriting at 0x0... (5 %)", "\rWriting at 0x4000... (100 %)\n"},
         "Writing at 0x4000... (100 %)\n"},
        {"progress after backspaces", {"4096 (0 %)\b\b\b\b\b\b\b\b\b\b", "4194304 (100 %)\n"}, "4194304 (100 %)\n"},
        {"CR LF ends a line once", {"one\r\ntwo\r", "\nthree"}, "one\ntwo\nthree"},
        {"colours are not drawn", {"\x1b[32mgreen\x1b[0m\x07\n"}, "green\n"},
        {"a character cut by the chunk boundary", {"caf\xc3", "\xa9\n"}, QStringLiteral("caf\u00e9\n")},
    };
    for (const LogCase& c : cases) {
        SCOPED_TRACE(c.name);
        TForm1& form = createForm();
        ConsoleProbe::startRun(run(), RunMode::Backup);
        for (const QByteArray& chunk : c.chunks)
            chunkCall(form, chunk);
        endCall(form);
        EXPECT_EQ(form.memLog->toPlainText(), c.shown);
    }
}

// A view at the bottom follows the tool's output as it grows; one the user scrolled up stays where they put it.
TEST_F(ToolRunTest, LogFollowsTheOutputUnlessTheUserScrolledUp) {
    TForm1& form = createShownForm();
    QScrollBar& bar = *form.memLog->verticalScrollBar();
    const auto feedLines = [&form](int first, int count) {
        for (int line = first; line < first + count; ++line)
            chunkCall(form, "Writing at 0x" + QByteArray::number(line * 1024, 16) + "... (1 %)\n");
    };
    ConsoleProbe::startRun(run(), RunMode::Flash);

    feedLines(0, 500);
    // Were everything visible, value and maximum would both be 0 and the next check would pass for
    // nothing.
    ASSERT_GT(bar.maximum(), 0);
    EXPECT_EQ(bar.value(), bar.maximum()) << "the view at the bottom follows";

    bar.setValue(bar.maximum() / 3);
    const int scrolledTo = bar.value();
    // The bar's value alone is not enough: if lines were taken from the front of the log, the same
    // value would show other text.
    const QString topLine = form.memLog->cursorForPosition(QPoint(1, 1)).block().text();
    feedLines(500, 500);
    endCall(form);
    EXPECT_EQ(bar.value(), scrolledTo) << "a view the user scrolled up stays";
    EXPECT_EQ(form.memLog->cursorForPosition(QPoint(1, 1)).block().text(), topLine);
}

// Each run starts on a fresh terminal: a run that ended in the middle of a line leaves nothing to the next.
TEST_F(ToolRunTest, NextRunStartsOnAFreshLine) {
    installHelperAsTool("sleep_then_write");
    TForm1& form = createShownForm();
    run().Exec(run().toolName(), {"0", "a whole line\nhalf a line"}, RunMode::None);
    ASSERT_TRUE(waitForRunEnd());
    ASSERT_EQ(form.memLog->toPlainText(), "a whole line\nhalf a line");

    ASSERT_TRUE(QFile::remove("esptool.exe"));
    installHelperAsTool("print_args");
    run().Exec(run().toolName(), {"first line", "second line"}, RunMode::None);
    ASSERT_TRUE(waitForRunEnd());
    EXPECT_EQ(form.memLog->toPlainText(), "first line\nsecond line\n");
}

TEST_F(ToolRunTest, FloodOfOutputKeepsTheLogAndTheKeptTextBoundedAndTheValueFound) {
    TForm1& form = createForm();
    ConsoleProbe::startRun(run(), RunMode::MacAddress);
    // 132 lines of 31 bytes make 4092 bytes, just under a 4096-byte chunk. Over all chunks that is
    // nearly twice kMaxLines lines, so the log must drop lines to stay within its bound.
    const QByteArray lines = QByteArray("Writing at 0x00000000... (5 %)\n").repeated(4096 / 31);
    const int chunks = 2 * ToolLog::kMaxLines * 31 / 4096;
    for (int chunk = 0; chunk < chunks; ++chunk)
        chunkCall(form, lines);
    chunkCall(form, "MAC: 5c:cf:7f:12:34:56\n");
    // Counted before the end, because a detection that succeeds clears the log.
    const int shownBeforeTheEnd = form.memLog->document()->blockCount();
    endCall(form);

    EXPECT_LE(shownBeforeTheEnd, ToolLog::kMaxLines);
    EXPECT_LE(run().outputText().size(), 1 << 20);
    EXPECT_EQ(form.lblMacAddress->text(), "Mac Address : 5c:cf:7f:12:34:56");
}

struct FlashSizeCase {
    QByteArray reported;
    // -1 is Qt's index for no selection: a size without a matching item selects nothing rather
    // than keep the old item.
    int selectedIndex;
    QString caption;
};

TEST_F(ToolRunTest, DetectedFlashSizeSelectsTheMatchingItem) {
    const std::vector<FlashSizeCase> cases = {
        {"4MB", 2, "Flash Size : 4MB"},
        {"16MB", -1, "Flash Size : 16MB"},
    };
    TForm1& form = createForm();
    for (const FlashSizeCase& c : cases) {
        SCOPED_TRACE(c.reported.toStdString());
        form.cbbFlashSize->setCurrentIndex(0);
        ConsoleProbe::startRun(run(), RunMode::FlashSize);

        // Nine lines, 0 to 8, put the size line at index 9.
        chunkCall(form, "0\n1\n2\n3\n4\n5\n6\n7\n8\nDetected flash size: " + c.reported + "\r\n");
        endCall(form);

        EXPECT_EQ(form.cbbFlashSize->currentIndex(), c.selectedIndex);
        EXPECT_EQ(form.lblFlashSize->text(), c.caption);
        EXPECT_EQ(form.memLog->toPlainText(), "");
    }
}

// A detection step that failed, or found no value, leaves the label as it was and the log for the user to read,
// and ends the chain with the buttons shown.
struct FailedStepCase {
    const char* name;
    QByteArray output;
    int32_t exitStatus;
    QString lastLogLine;
};

TEST_F(ToolRunTest, DetectionStepWithoutItsValueKeepsTheLogAndEndsTheChain) {
    const std::vector<FailedStepCase> cases = {
        {"the tool failed", "Connecting...\nA fatal error occurred: Failed to connect\n", 2,
         "esptool.exe failed (exit status 2)."},
        {"the tool failed after printing a value", "Chip ID: 0x00c0ffee\nA fatal error occurred: Timed out\n", 2,
         "esptool.exe failed (exit status 2)."},
        {"no value printed", "Connecting...\nChip is ESP8266\n", 0, "esptool.exe reported no value."},
        {"nothing after the key", "Chip ID: \n", 0, "esptool.exe reported no value."},
    };
    // A chain that went on would have its port and its tool.
    presentPorts({"COM1"});
    installHelperAsTool("print_args");
    TForm1& form = createForm();
    pick(form.cbbPort, "COM1");
    // Gives the label a value that a failed step must leave alone.
    feedRun(RunMode::ChipId, "Chip ID: 0x00000001\n");
    for (const FailedStepCase& c : cases) {
        SCOPED_TRACE(c.name);
        form.setActionButtonsVisible(false);
        ConsoleProbe::startChainStep(run(), RunMode::ChipId);
        // The exit status has to be known before endCall, which judges the run by it. It outweighs
        // the output: the second case prints a chip ID, yet with status 2 the label stays.
        TRunEnd end;
        end.ExitStatus = c.exitStatus;
        ConsoleProbe::toolEnded(run(), end);

        chunkCall(form, c.output);
        endCall(form);

        EXPECT_EQ(form.lblChipid->text(), "Chip ID : 0x00000001");
        EXPECT_EQ(form.memLog->toPlainText(), QString::fromLatin1(c.output) + c.lastLogLine);
        EXPECT_EQ(form.prgAvance->value(), 0);
        EXPECT_EQ(statusText(form), "STOPPED");
        EXPECT_EQ(run().currentMode(), RunMode::None);
        EXPECT_EQ(run().detectStep(), 0);
        EXPECT_TRUE(noRunStarted()) << "the chain went on";
        EXPECT_THAT(actionButtonsHidden(), ElementsAre(false, false, false, false));
    }
}

// The chain's next step reads the port afresh: with none chosen it says so, and the chain ends there.
TEST_F(ToolRunTest, EndOfRunContinuesAnActiveDetectionChain) {
    TForm1& form = createForm();
    scripted.informations.clear();
    form.setActionButtonsVisible(false);
    ConsoleProbe::startChainStep(run(), RunMode::MacAddress);

    chunkCall(form, "MAC: 5c:cf:7f:12:34:56\n");
    endCall(form);

    EXPECT_EQ(form.lblMacAddress->text(), "Mac Address : 5c:cf:7f:12:34:56");
    // A failed step leaves 0; here the chain got to its next step before the missing port stopped
    // it.
    EXPECT_EQ(run().detectStep(), 1);
    EXPECT_THAT(scripted.informations, ElementsAre("Choose a com port"));
    EXPECT_TRUE(noRunStarted());
    EXPECT_THAT(actionButtonsHidden(), ElementsAre(false, false, false, false));
}

// The application's own printed line is all that is compared: it says that the window closed
// during a run, and that the tool had stopped by then.
TEST_F(ToolRunTest, ClosingTheWindowMidRunAsksThenEndsTheApplicationOnceTheToolIsStopped) {
    EXPECT_EQ(outputOfApplicationEndedDuringRun(), "closed during a run, once the tool was stopped\n");
}

} // namespace
