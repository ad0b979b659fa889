#include "tests/support/RunFixture.h"

#include <QFile>

#include <gmock/gmock.h>

#include <unistd.h>

namespace {

// This test program's own name, as the system keeps it for the process.
QString ownProgramName() {
    QFile comm(QStringLiteral("/proc/self/comm"));
    return comm.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(comm.readAll().trimmed()) : QString();
}

// A tool that finds its port busy, as esptool does when another program holds it open.
const QByteArray kBusyTool = "#!/bin/sh\n"
                             "echo \"A fatal error occurred: Could not open $2, the port is busy or doesn't exist.\"\n"
                             "echo \"([Errno 16] could not open port $2: [Errno 16] Device or resource busy: '$2')\"\n"
                             "exit 2\n";

class BusyPortTest : public RunFixture {};

// The advice on a busy port names the program that holds it, here this test itself; nothing is named when no
// program holds it.
TEST_F(BusyPortTest, AdviceNamesTheProgramThatHoldsThePort) {
    const QString device = QDir(workFolder.path()).absoluteFilePath(QStringLiteral("ttyUSB9"));
    presentPorts({device.toStdString()});
    writeFile("esptool.exe", kBusyTool);
    QFile::setPermissions("esptool.exe", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    TForm1& form = createShownForm();
    pick(form.cbbPort, device);
    const QString busy = "The port is busy: close the other program that uses it, such as ";

    writeFile(device, "");
    {
        QFile held(device);
        ASSERT_TRUE(held.open(QIODevice::ReadWrite));
        form.btnMacClick();
        ASSERT_TRUE(waitForRunEnd());
        EXPECT_TRUE(form.memLog->toPlainText().endsWith(busy + ownProgramName() + " (process " +
                                                        QString::number(::getpid()) + ")."))
            << form.memLog->toPlainText().toStdString();
    }

    form.btnMacClick();
    ASSERT_TRUE(waitForRunEnd());
    EXPECT_TRUE(form.memLog->toPlainText().endsWith(busy + "a serial monitor."));
}

} // namespace
