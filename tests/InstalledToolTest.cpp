#include "tests/support/Files.h"
#include "tests/support/HelperPrograms.h"
#include "tests/support/NamedCase.h"
#include "tests/support/RunFixture.h"

#include <QFile>

#include <gmock/gmock.h>

#include <functional>
#include <optional>

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Which tool a Detect ran, told by the MAC address it reported.
enum class Ran { SimulatedTool, OtherTool, Nothing };

// The simulated tool, or another that reports another chip, placed at `path`.
void placeTool(Ran tool, const QString& path) {
    const std::string program = tool == Ran::SimulatedTool ? ESPTOOL_SIM_PATH : helperProgram("record_args");
    ASSERT_TRUE(QFile::copy(QString::fromStdString(program), path));
}

// A file that is no program: nobody may execute it.
void placeFile(const QString& path, const QByteArray& content) {
    writeFileContents(QFile::encodeName(path).toStdString(), content.toStdString());
}

// A script that starts the simulated tool, as pip's entry points start esptool.
void placeSimulatorScript(const QString& path) {
    placeFile(path, QByteArray("#!/bin/sh\nexec '") + ESPTOOL_SIM_PATH + "' \"$@\"\n");
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

// No esptool.exe in the working folder, or one beside a tool installed on the search path, as pip, pipx or a
// distribution installs it.
class InstalledToolTest : public RunFixture {
protected:
    void SetUp() override {
        RunFixture::SetUp();
        presentPorts({"SIM0"});
        qputenv("ESPTOOL_SIM_DIR", QDir(workFolder.path()).absoluteFilePath("chips").toLocal8Bit());
        qputenv("ESPTOOL_SIM_SPEED", "instant");
    }

    QString inSearchFolder(const QString& name) const { return QDir(searchFolder.path()).filePath(name); }

    Ran detect() {
        TForm1& form = createShownForm();
        pick(form.cbbPort, "SIM0");
        form.bntDetectClick();
        if (!run().idle()) {
            EXPECT_TRUE(waitForRunEnd());
        }
        const QString mac = form.lblMacAddress->text();
        if (mac == "Mac Address : " + kSimulatedMac)
            return Ran::SimulatedTool;
        return mac == "Mac Address : 02:00:00:00:00:01" ? Ran::OtherTool : Ran::Nothing;
    }
};

struct Placement : NamedCase<Placement> {
    std::function<void(const QDir& searchFolder)> place; // the working folder is the current one
    Ran ran;
};

class ToolPlacementTest : public InstalledToolTest, public testing::WithParamInterface<Placement> {};

TEST_P(ToolPlacementTest, DetectRunsTheToolFoundFirst) {
    GetParam().place(QDir(searchFolder.path()));

    EXPECT_EQ(detect(), GetParam().ran);

    if (GetParam().ran == Ran::Nothing) {
        EXPECT_THAT(scripted.informations, ElementsAre("Esptool not available"));
    } else {
        EXPECT_THAT(scripted.informations, IsEmpty());
    }
}

void setSearchPath(const QStringList& folders) {
    qputenv("PATH", folders.join(':').toLocal8Bit());
}

INSTANTIATE_TEST_SUITE_P(
    Placements, ToolPlacementTest,
    testing::Values(Placement{"EsptoolScriptOnTheSearchPath",
                              [](const QDir& search) { placeSimulatorScript(search.filePath("esptool")); },
                              Ran::SimulatedTool},
                    Placement{"EsptoolPyWhenThereIsNoEsptool",
                              [](const QDir& search) { placeTool(Ran::SimulatedTool, search.filePath("esptool.py")); },
                              Ran::SimulatedTool},
                    // The newer name wins, also from a later folder.
                    Placement{"EsptoolBeforeEsptoolPy",
                              [](const QDir& search) {
                                  ASSERT_TRUE(search.mkdir("early"));
                                  placeTool(Ran::OtherTool, search.filePath("early/esptool.py"));
                                  placeTool(Ran::SimulatedTool, search.filePath("esptool"));
                                  setSearchPath({search.filePath("early"), search.path()});
                              },
                              Ran::SimulatedTool},
                    Placement{"WorkingFolderToolBeforeTheSearchPath",
                              [](const QDir& search) {
                                  placeTool(Ran::SimulatedTool, "esptool.exe");
                                  placeTool(Ran::OtherTool, search.filePath("esptool"));
                              },
                              Ran::SimulatedTool},
                    Placement{"FolderNamedEsptoolPassedOver",
                              [](const QDir& search) {
                                  ASSERT_TRUE(search.mkdir("esptool"));
                                  placeTool(Ran::SimulatedTool, search.filePath("esptool.py"));
                              },
                              Ran::SimulatedTool},
                    Placement{"FileWithoutExecutePermissionPassedOver",
                              [](const QDir& search) {
                                  placeFile(search.filePath("esptool"), "#!/bin/sh\nexit 0\n");
                                  placeTool(Ran::SimulatedTool, search.filePath("esptool.py"));
                              },
                              Ran::SimulatedTool},
                    Placement{"OnlyAFolderNamedEsptool",
                              [](const QDir& search) { ASSERT_TRUE(search.mkdir("esptool")); }, Ran::Nothing},
                    Placement{"NoToolAnywhere", [](const QDir&) {}, Ran::Nothing},
                    // The working folder is searched for esptool.exe only: empty and relative entries of the search
                    // path do not make its other files, or those of its subfolders, the tool.
                    Placement{"EmptyAndRelativeEntriesPassedOver",
                              [](const QDir& search) {
                                  placeTool(Ran::SimulatedTool, "esptool");
                                  ASSERT_TRUE(QDir().mkdir("bin"));
                                  placeTool(Ran::SimulatedTool, "bin/esptool.py");
                                  setSearchPath({"", "", ".", "bin", search.path()});
                              },
                              Ran::Nothing}),
    testing::PrintToStringParamName());

// The installed tool is started by its full path, with the arguments esptool.exe gets.
TEST_F(InstalledToolTest, InstalledToolGetsTheSameArgumentsByItsFullPath) {
    placeTool(Ran::OtherTool, inSearchFolder("esptool"));

    EXPECT_EQ(detect(), Ran::OtherTool);

    EXPECT_EQ(readFile("runs.log"), "--port SIM0 --after no_reset read_mac\n--port SIM0 --after no_reset flash_id\n"
                                    "--port SIM0 --after no_reset chip_id\n");

    placeFile(inSearchFolder("esptool"), "not a program"); // keeps its execute permission
    form->console().Exec(form->console().toolName(), {"--port", "SIM0", "chip_id"}, RunMode::None);
    ASSERT_TRUE(waitForRunEnd());
    EXPECT_THAT(form->memLog->toPlainText().toStdString(),
                testing::StartsWith(inSearchFolder("esptool").toStdString() + " could not be started: "));
}

} // namespace
