#pragma once

#include "tests/support/ApplicationImage.h"
#include "tests/support/RunFixture.h"
#include "tests/support/RunningBoard.h"

#include <QDir>
#include <QPlainTextEdit>

#include <memory>
#include <string>
#include <vector>

// The main window with the simulated tool and a simulated board behind a pseudo-terminal on BOARD0, the port
// the box lists: the tool flashes its chip, and the window opens its device as a serial port.
class BoardFixture : public RunFixture {
protected:
    static constexpr const char* kBoardPort = "BOARD0";

    void SetUp() override {
        RunFixture::SetUp();
        installSimulatedTool();
        qputenv("FLASHDOCK_PORT_FOLDER", QDir(workFolder.path()).absoluteFilePath("chips/ports").toLocal8Bit());
        presentPorts({kBoardPort});
        writeFile("app.bin", applicationImage(QByteArray(0x1000, '\x5a')));
    }

    void TearDown() override {
        RunFixture::TearDown(); // the window lets the port go before the board goes
        board_.reset();
        qunsetenv("FLASHDOCK_PORT_FOLDER");
    }

    // The board, wired and set as `options` say (`--hold-boot`, `--dio-only`, `--crash`, `--start-file FILE`).
    void startBoard(std::vector<std::string> options = {}) {
        options.insert(options.begin(), {"board", kBoardPort});
        board_ = std::make_unique<RunningBoard>(options, environmentOfThisProcess());
    }

    // Stops the board as a user does, which unplugs its port.
    void stopBoard(int signal) { board_->stop(signal); }

    // The window with the board's port, the image and a flash size chosen.
    TForm1& formOnTheBoard() {
        TForm1& shown = createShownForm();
        pick(shown.cbbPort, kBoardPort);
        shown.cbbFirmware->setCurrentIndex(0);
        pick(shown.cbbFlashSize, "1");
        return shown;
    }

    // The log's lines up to its last that holds text.
    QStringList logLines() const { return form->memLog->toPlainText().trimmed().split('\n'); }

    // The log's lines from the first that starts with `heading` on; none without it.
    QStringList linesFrom(const QString& heading) const {
        const QStringList lines = logLines();
        for (qsizetype index = 0; index < lines.size(); ++index)
            if (lines.at(index).startsWith(heading))
                return lines.mid(index);
        return {};
    }

    // Serves the event loop until the log holds `text`, at most the safety net's time.
    bool waitForLog(const QString& text) {
        return waitForLogWhere([&text](const QString& log) { return log.contains(text); });
    }

private:
    std::unique_ptr<RunningBoard> board_;
};
