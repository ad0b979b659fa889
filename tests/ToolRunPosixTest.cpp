#include "tests/support/ChildSignals.h"
#include "tests/support/InLanguage.h"
#include "tests/support/ToolRunFixture.h"

#include <QLocale>

#include <gmock/gmock.h>

#include <optional>

namespace {

// How a tool that failed ended, as the log's last line tells it: stopped by a signal, in each language, or
// ended with a status that could not be read. Signals, and statuses someone else collects, are POSIX's.
struct KilledToolCase {
    const char* name;
    std::optional<QLocale> language; // none: the default texts
    QString lastLogLine;
};

TEST_F(ToolRunTest, FailureLineNamesTheSignalThatStoppedTheTool) {
    const std::vector<KilledToolCase> cases = {
        {"in English", std::nullopt, "esptool.exe was stopped by signal 9 (Killed)."},
        {"in French", QLocale(QLocale::French, QLocale::France), "esptool.exe a été arrêté par le signal 9 (Killed)."},
    };
    createShownForm();
    for (const KilledToolCase& c : cases) {
        SCOPED_TRACE(c.name);
        const InLanguage inLanguage(c.language);
        QFile::remove("esptool.exe");

        runFailingTool("write_then_kill_self", {kFailingOutput});

        EXPECT_EQ(run().runEnd().ExitStatus, 137);
        EXPECT_EQ(run().runEnd().TermSignal, 9);
        expectFailureShown(c.lastLogLine);
    }
}

TEST_F(ToolRunTest, FailureLineSaysWhenTheToolsStatusCouldNotBeRead) {
    createShownForm();
    const ChildStatusesCollectedElsewhere collectedElsewhere;

    runFailingTool("sleep_then_write", {"0", kFailingOutput, "0"});

    EXPECT_TRUE(run().runEnd().StatusUnreadable);
    expectFailureShown("esptool.exe has ended, but its exit status could not be read.");
}

// A session that ends (SIGTERM to Flashdock) during a run stops the tool without a question, rather than leave
// it running alone, and Flashdock ends normally.
TEST_F(ToolRunTest, TerminationRequestDuringARunStopsTheToolThenEndsTheApplication) {
    EXPECT_EQ(outputOfApplicationEndedDuringRun("terminate"),
              "ended during a run without a question, once the tool was stopped\n");
}

} // namespace
