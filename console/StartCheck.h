#pragma once

#include "console/BoardListening.h"
#include "console/StartReader.h"

#include <QByteArrayList>
#include <QElapsedTimer>
#include <QTimer>

#include <chrono>
#include <cstdint>

// The boot ROM's rate, which a board's start is read at: that of the crystal the flashing tool reported in
// `toolOutputLines`, 74880 for the usual 26 MHz one, and 115200 for a 40 MHz one.
std::uint32_t bootRomRate(const QByteArrayList& toolOutputLines);

// After a flash, the board's start, read as the board prints it and told in one line of ours: whether the new
// firmware started, or what kept it from starting. It ends as soon as the verdict is clear, or after a quiet
// spell. When nothing came at all, it says how to restart the board by hand and listens for that start too.
class StartCheck : public BoardListening {
    Q_OBJECT

public:
    // The start ends this long after the last byte, or after the port opened when nothing came.
    static constexpr std::chrono::milliseconds kQuietEnd{3000};
    // A user told to press the board's reset button has this long to do so.
    static constexpr std::chrono::milliseconds kWaitForResetByHand{10000};
    // Output that never settles, such as noise at a wrong rate, is judged after this long.
    static constexpr std::chrono::milliseconds kLongest{10000};

    StartCheck(const QByteArray& port, std::uint32_t rate, QObject* parent = nullptr);

    bool leavesCommandsOpen() const override { return false; }

private:
    using Time = StartReader::Time;

    QString heading() const override;
    QString notListenedLine(const QString& reason) const override;
    void opened() override;
    void take(const QByteArray& bytes) override;
    Time now() const;
    void judge();
    // The listening's time is up with no clear verdict.
    void endWithoutClearVerdict();

    StartReader reader_;
    QElapsedTimer clock_;
    QTimer tick_;
    Time lastHeardAt_{0};
    Time quietEnd_ = kQuietEnd;
    Time deadline_ = kLongest;
    bool toldToResetByHand_ = false;
};
