/*
 * Checks what runOutcome makes of a finished run: whether it succeeded, which value it found and
 * which lines close the log. No process is started. Small helpers build the end of a run by hand,
 * and each case feeds its output through a RunOutput before asking for the outcome. The cases also
 * settle what outweighs what: a failed exit status discards a value that was found, and a
 * detection step needs a value as well as status 0.
 */
#include "console/RunOutcome.h"
#include "console/ToolOutput.h"
#include "platform/Process.h"
#include "runner/ShellCommandRunner.h"
#include "tests/support/InLanguage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QLocale>

#include <optional>
#include <vector>

namespace {

// A signal of 0 means the tool ended by itself. The two are told apart even when the status is the
// same: 137 with signal 9 is reported as stopped by the signal, 137 alone as a plain exit status.
TRunEnd exited(int32_t status, int32_t signal = 0) {
    TRunEnd end;
    end.ExitStatus = status;
    end.TermSignal = signal;
    return end;
}

// The reason alone marks the failed start; status and signal keep their defaults.
TRunEnd notStarted(const char* reason) {
    TRunEnd end;
    end.StartError = reason;
    return end;
}

TRunEnd unreadable() {
    TRunEnd end;
    end.StatusUnreadable = true;
    return end;
}

// A stop that gave up on the tool, which did not end even when killed.
TRunEnd leftRunning(int64_t processId) {
    // Both flags are set, and each leads to a closing line of its own: first that the tool was
    // stopped, then which process did not end.
    TRunEnd end;
    end.Stopped = true;
    end.LeftRunning = true;
    end.ProcessId = processId;
    return end;
}

// How one run ended, and what the window makes of it.
struct OutcomeCase {
    const char* name;
    // Built by one of the helpers above, so a case sets only what matters for its kind of end.
    TRunEnd end;
    QByteArray output;
    RunMode mode;
    QByteArray toolPath; // as found: the working folder's, or one on the search path
    bool succeeded;
    // Empty for a step that looks for no value, and also for a failed run, even if its output held
    // one.
    QByteArray value;
    // Compared as a whole, order included; empty after a success.
    QStringList closingLines;
    std::optional<QLocale> language = std::nullopt;
};

// One bare name and one full path. The closing lines name the tool by its file name, "esptool.exe"
// or "esptool"; the case that could not be started shows the full path instead.
const QByteArray kWorkingFolderTool = "esptool.exe";
const QByteArray kInstalledTool = "/usr/local/bin/esptool";
// Used with three different ends. After exit status 2 it adds the advice about the busy port;
// after status 0, or after a stop the user asked for, the same words add nothing.
const QByteArray kPortBusy = "A fatal error occurred: Could not open /dev/ttyUSB0, the port is busy or doesn't exist.\n"
                             "([Errno 16] could not open port /dev/ttyUSB0: [Errno 16] Device or resource busy: "
                             "'/dev/ttyUSB0')\n";

TEST(RunOutcomeTest, DecidesHowARunEndedFromTheToolsEndItsOutputAndTheStep) {
    const QLocale french(QLocale::French, QLocale::France);
    // The three ChipId cases belong together: a value with status 0 succeeds, status 0 without a
    // value fails with "reported no value", and a value followed by status 2 fails with the status
    // and gives no value.
    const std::vector<OutcomeCase> cases = {
        {"a flash that succeeded", exited(0), "Writing... (100 %)\n", RunMode::Flash, kWorkingFolderTool, true, "", {}},
        {"a flash that failed",
         exited(2),
         "Writing... (45 %)\n",
         RunMode::Flash,
         kWorkingFolderTool,
         false,
         "",
         {"esptool.exe failed (exit status 2)."}},
        {"a failure in French",
         exited(2),
         "",
         RunMode::Erase,
         kWorkingFolderTool,
         false,
         "",
         {"esptool.exe a échoué (code de sortie 2)."},
         french},
        {"the installed tool that failed is the one named",
         exited(2),
         "",
         RunMode::Erase,
         kInstalledTool,
         false,
         "",
         {"esptool failed (exit status 2)."}},
        {"a tool a signal ended",
         exited(137, 9),
         "",
         RunMode::Erase,
         kInstalledTool,
         false,
         "",
         {"esptool was stopped by signal 9 (" + QString::fromStdString(signalDescription(9)) + ")."}},
        {"a tool that ended with a killed tool's status",
         exited(137),
         "",
         RunMode::Erase,
         kWorkingFolderTool,
         false,
         "",
         {"esptool.exe failed (exit status 137)."}},
        {"an end that could not be read",
         unreadable(),
         "",
         RunMode::Erase,
         kWorkingFolderTool,
         false,
         "",
         {"esptool.exe has ended, but its exit status could not be read."}},
        {"a tool that could not be started",
         notStarted("Permission denied"),
         "",
         RunMode::Flash,
         kInstalledTool,
         false,
         "",
         {"/usr/local/bin/esptool could not be started: Permission denied"}},
        {"a stopped tool that did not end, named last with its process",
         leftRunning(4120),
         kPortBusy,
         RunMode::Erase,
         kInstalledTool,
         false,
         "",
         {"esptool was stopped at your request.", "esptool (process 4120) did not end."}},
        {"the same in French",
         leftRunning(4120),
         "",
         RunMode::Flash,
         kWorkingFolderTool,
         false,
         "",
         {"esptool.exe a été arrêté à votre demande.", "esptool.exe (processus 4120) ne s'est pas terminé."},
         french},
        {"a detection step that found its value",
         exited(0),
         "Chip ID: 0x00c0ffee\n",
         RunMode::ChipId,
         kWorkingFolderTool,
         true,
         "0x00c0ffee",
         {}},
        {"a detection step whose tool printed no value",
         exited(0),
         "Chip is ESP8266\n",
         RunMode::ChipId,
         kInstalledTool,
         false,
         "",
         {"esptool reported no value."}},
        {"a detection step whose tool failed after its value",
         exited(2),
         "Chip ID: 0x00c0ffee\nTimed out\n",
         RunMode::ChipId,
         kWorkingFolderTool,
         false,
         "",
         {"esptool.exe failed (exit status 2)."}},
        {"a failure with a cause the output shows",
         exited(2),
         kPortBusy,
         RunMode::Erase,
         kWorkingFolderTool,
         false,
         "",
         {"esptool.exe failed (exit status 2).",
          "The port is busy: close the other program that uses it, such as a serial monitor."}},
        {"the same words after a success advise nothing",
         exited(0),
         kPortBusy,
         RunMode::Erase,
         kWorkingFolderTool,
         true,
         "",
         {}},
    };
    for (const OutcomeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Lives until the end of the loop body, so the closing lines are made under the case's
        // language and the next case starts with its own.
        const InLanguage inLanguage(c.language);
        RunOutput output;
        output.add(c.output);
        // The output must be complete before the outcome is asked for, because runOutcome searches
        // it for the value and for a known cause.
        output.finish();

        const RunOutcome outcome = runOutcome(c.end, output, c.mode, c.toolPath);

        EXPECT_EQ(outcome.succeeded, c.succeeded);
        EXPECT_EQ(outcome.value, c.value);
        EXPECT_EQ(outcome.closingLines, c.closingLines);
    }
}

} // namespace
