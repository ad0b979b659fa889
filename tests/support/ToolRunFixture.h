#pragma once

#include "tests/support/ConsoleProbe.h"
#include "tests/support/HelperPrograms.h"
#include "tests/support/RunFixture.h"

#include "tests/support/ApplicationImage.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <gmock/gmock.h>

#include <cstdint>

// A main window whose runs are of helpers standing in for the tool, or fed by hand in chunks.
class ToolRunTest : public RunFixture {
protected:
    static void installHelperAsTool(const char* helper, const QString& fileName = QStringLiteral("esptool.exe")) {
        installTool(helperProgram(helper), fileName);
    }

    static void installFile(const QString& fileName, const QByteArray& content, QFile::Permissions permissions) {
        writeFile(fileName, content);
        QFile::setPermissions(fileName, permissions);
    }

    static QString statusText(TForm1& form) { return form.lblStatut->text(); }

    static void endCall(TForm1& form) { ConsoleProbe::end(form.console()); }
    static void chunkCall(TForm1& form, const QByteArray& chunk) { ConsoleProbe::chunk(form.console(), chunk); }

    static constexpr const char* kFailingOutput = "Writing at 0x00004000... (45 %)\n";

    // A run of the helper `tool` as the tool, in flash mode, to its end.
    void runFailingTool(const char* tool, const QByteArrayList& arguments) {
        installHelperAsTool(tool);
        run().Exec(run().toolName(), arguments, RunMode::Flash);
        ASSERT_TRUE(waitForRunEnd());
    }

    // A failed run's log: the tool's words, then `lastLogLine`; the bar empty and the buttons back.
    void expectFailureShown(const QString& lastLogLine) const {
        EXPECT_EQ(form->memLog->toPlainText(), QString::fromLatin1(kFailingOutput) + lastLogLine);
        EXPECT_EQ(form->prgAvance->value(), 0);
        EXPECT_THAT(actionButtonsHidden(), testing::ElementsAre(false, false, false, false));
    }

    // Starts the whole application in the working folder, with a run of the tool installed there, to be ended
    // midway as `end` says (FLASHDOCK_TEST_END of close_during_run: empty for a closed window).
    void startApplicationWithRun(QProcess& application, const QString& end) {
        writeFile("image.bin", applicationImage("firmware")); // no message box at start-up
        application.setProgram(QString::fromStdString(helperProgram("close_during_run")));
        application.setWorkingDirectory(workFolder.path());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("FLASHDOCK_TEST_END", end);
        application.setProcessEnvironment(environment);
        application.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        application.start();
    }

    // What the whole application printed when its run of a tool that writes and then waits was ended midway as
    // `end` says; it ended normally.
    QByteArray outputOfApplicationEndedDuringRun(const QString& end = QString()) {
        installHelperAsTool("write_then_wait_for_input");
        QProcess application;

        startApplicationWithRun(application, end);

        EXPECT_TRUE(application.waitForFinished(kSafetyNetMs));
        EXPECT_EQ(application.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(application.exitCode(), 0);
        return application.readAllStandardOutput();
    }

    // A whole run of `mode` whose tool wrote `output` and ended with `exitStatus`.
    void feedRun(RunMode mode, const QByteArray& output, int32_t exitStatus = 0) {
        ConsoleProbe::startRun(run(), mode);
        chunkCall(*form, output);
        TRunEnd end;
        end.ExitStatus = exitStatus;
        ConsoleProbe::toolEnded(run(), end);
        endCall(*form);
    }
};
