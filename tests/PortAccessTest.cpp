#include "console/PortAccess.h"
#include "app/Translation.h"
#include "tests/support/HelperPrograms.h"
#include "tests/support/RunFixture.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>

#include <gmock/gmock.h>

#include <grp.h>
#include <unistd.h>

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

const QString kDevice = QStringLiteral("/dev/ttyUSB0");

QString refusalOf(const QString& device, const QString& group = QStringLiteral("dialout")) {
    return QStringLiteral("No access to the serial port %1: your user may not open it for reading and writing.\n\n"
                          "Add your user to the group \"%2\", which owns the port (sudo adduser $USER %2), then "
                          "log out and log in again.")
        .arg(device, group);
}

// The tests run as root, whom no file refuses: the platform says which devices the user may not open.
class PortAccessTest : public RunFixture {
protected:
    void SetUp() override {
        RunFixture::SetUp();
        presentPorts({kDevice.toStdString(), "socket://127.0.0.1:5555", "rfc2217://192.168.1.20:4000", "SIM0"});
        installTool(helperProgram("record_args"));
    }

    void refuseDevice() { scripted.deviceGroups[kDevice] = QStringLiteral("dialout"); }
};

TEST_F(PortAccessTest, RefusedDeviceIsNamedWithTheFixInsteadOfARun) {
    refuseDevice();
    TForm1& form = createShownForm();
    pick(form.cbbPort, kDevice);
    scripted.questionAnswers = {kAnswerYes};

    form.btnEraseClick();

    EXPECT_THAT(scripted.informations, ElementsAre(refusalOf(kDevice)));
    EXPECT_TRUE(noRunStarted());
    EXPECT_EQ(form.lblStatut->text(), "STOPPED");
    EXPECT_THAT(actionButtonsHidden(), ElementsAre(false, false, false, false));
}

TEST_F(PortAccessTest, DetectionChainStoppedByARefusalShowsTheButtonsAgain) {
    TForm1& form = createShownForm();
    pick(form.cbbPort, kDevice);
    // Access is lost while the chain's first run is active, as when the adapter is plugged in again.
    QObject::connect(form.memLog, &QPlainTextEdit::textChanged, &form, [this] { refuseDevice(); });

    form.bntDetectClick();
    ASSERT_TRUE(waitForRunEnd());

    EXPECT_THAT(scripted.informations, ElementsAre(refusalOf(kDevice)));
    EXPECT_EQ(readFile("runs.log"), "--port /dev/ttyUSB0 --after no_reset read_mac\n");
    EXPECT_EQ(run().detectStep(), 1);
    EXPECT_THAT(actionButtonsHidden(), ElementsAre(false, false, false, false));
}

TEST_F(PortAccessTest, OnlyDevicePathsAreCheckedAndThoseAllowedRun) {
    TForm1& form = createShownForm();
    for (const QString& port : {QStringLiteral("socket://127.0.0.1:5555"),
                                QStringLiteral("rfc2217://192.168.1.20:4000"), QStringLiteral("SIM0"), kDevice}) {
        SCOPED_TRACE(port.toStdString());
        pick(form.cbbPort, port);
        scripted.questionAnswers = {kAnswerYes};

        form.btnEraseClick();

        ASSERT_TRUE(waitForRunEnd());
        EXPECT_EQ(run().outputLines().value(0), "--port " + port.toLocal8Bit() + " erase_flash");
    }
    EXPECT_THAT(scripted.checkedDevices, ElementsAre(kDevice));
    EXPECT_THAT(scripted.informations, IsEmpty());
}

TEST_F(PortAccessTest, RefusalSpeaksTheUsersLanguage) {
    const Translation french(QLocale(QLocale::French, QLocale::France));
    refuseDevice();

    EXPECT_EQ(portAccessRefusal({"--port", kDevice.toLocal8Bit(), "chip_id"}),
              QStringLiteral("Pas d'accès au port série /dev/ttyUSB0 : votre utilisateur ne peut pas l'ouvrir en "
                             "lecture et en écriture.\n\nAjoutez votre utilisateur au groupe « dialout », "
                             "propriétaire du port (sudo adduser $USER dialout), puis fermez la session et "
                             "rouvrez-la."));
}

// The real check, by a user whom the system refuses, whoever runs the suite. The helper port_access says what
// Flashdock would say before a run on the port it is given. Root, whom no file refuses, starts it as nobody,
// with no groups of its own, and makes the device files root's and the group dialout's; any other user starts
// it as that user, and the files are that user's own, in that user's group. Either way the files give the
// helper's user at most what they give their owner and others: nothing but what the case gives.
class RealPortAccessTest : public testing::Test {
protected:
    QTemporaryDir scratch;
    QString helper;
    const bool asRoot = geteuid() == 0;

    void SetUp() override {
        ASSERT_TRUE(scratch.isValid());
        // Any user may reach the folder and start the helper; the build folder may be out of nobody's reach.
        ASSERT_TRUE(QFile::setPermissions(scratch.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                              QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup |
                                                              QFile::ExeGroup));
        helper = scratch.filePath("port_access");
        ASSERT_TRUE(QFile::copy(QString::fromStdString(helperProgram("port_access")), helper));
    }

    // A file standing in for a serial device, which its group may read and write, and its owner and others
    // only as `ownerAndOthers` says.
    QString deviceFile(const QString& name, QFile::Permissions ownerAndOthers) {
        const QString path = scratch.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        if (asRoot) {
            const struct group* dialout = getgrnam("dialout");
            EXPECT_NE(dialout, nullptr);
            EXPECT_EQ(chown(path.toLocal8Bit().constData(), 0, dialout != nullptr ? dialout->gr_gid : 0), 0);
        }
        EXPECT_TRUE(QFile::setPermissions(path, ownerAndOthers | QFile::ReadGroup | QFile::WriteGroup));
        return path;
    }

    // What the helper prints, started as a user whom the system refuses, or as the one who runs the suite.
    QString answerTo(const QString& port, bool refusedUser = true) {
        QProcess process;
        process.setEnvironment({"LANG=C.UTF-8"});
        if (asRoot && refusedUser)
            process.start("setpriv", {"--reuid=nobody", "--regid=nogroup", "--clear-groups", helper, port});
        else
            process.start(helper, {port});
        EXPECT_TRUE(process.waitForFinished(10000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
    }
};

TEST_F(RealPortAccessTest, DeviceOfAnotherGroupIsRefusedWithThatGroupsName) {
    const QString device = deviceFile("ttyFAKE0", {});

    EXPECT_EQ(answerTo(device), refusalOf(device, QFileInfo(device).group()));
}

TEST_F(RealPortAccessTest, ReadableButNotWritableIsRefusedToo) {
    const QString device = deviceFile("ttyFAKE1", QFile::ReadOwner | QFile::ReadOther);

    EXPECT_EQ(answerTo(device), refusalOf(device, QFileInfo(device).group()));
}

TEST_F(RealPortAccessTest, OpenDeviceMissingFilesAndOtherPortsMayStart) {
    const QString open =
        deviceFile("ttyFAKE2", QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::WriteOther);

    EXPECT_EQ(answerTo(open), "may start");
    EXPECT_EQ(answerTo(scratch.filePath("unplugged")), "may start");
    EXPECT_EQ(answerTo("socket://127.0.0.1:5555"), "may start");
}

TEST_F(RealPortAccessTest, RootMayOpenAnyDevice) {
    if (!asRoot)
        GTEST_SKIP() << "only root opens every file";
    const QString closed = deviceFile("ttyFAKE3", {});

    EXPECT_EQ(answerTo(closed, false), "may start");
}

} // namespace
