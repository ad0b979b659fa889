#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

// Why a port did not open: the system's words, and whether it was the rate that the adapter refused.
struct PortOpenFailure {
    QString systemText;
    bool rateRefused = false;
};

// A serial port the program opens itself, to listen to the board on it: read only, 8 data bits, no parity, one
// stop bit, no flow control. Opening sets DTR and RTS explicitly, both released, since drivers may assert them
// on open: on the usual auto-reset wiring one alone holds the chip in reset or pulls GPIO0 low, so listening would
// reset the board or keep it in download mode. Closed when destroyed. UI thread only; what it reads comes from
// the event loop there.
class BoardPort : public QObject {
    Q_OBJECT

public:
    // How long the reset line is held, as the flashing tool's hard reset holds it.
    static constexpr int kResetPulseMs = 100;

    explicit BoardPort(QObject* parent = nullptr);
    ~BoardPort() override;

    // Opens `port`, named as the port list names it, at `rate`. Nothing when it is open; else why not, such as a
    // busy port, a port gone, no permission, or a rate the adapter cannot take, and it stays closed.
    std::optional<PortOpenFailure> open(const QByteArray& port, std::uint32_t rate);
    void close();
    bool isOpen() const;
    // Drops what the port has received and not yet handed over, such as the tail of an earlier start.
    void discardInput();
    // Holds the board in reset through RTS for kResetPulseMs and releases it, as the flashing tool's hard reset
    // does: the board then starts again from flash. Lines a port does not have (a pseudo-terminal's) are left.
    void pulseReset();

signals:
    void received(const QByteArray& bytes);
    // The open port failed, as when its adapter is unplugged; it is closed. `reason` in the system's words.
    void failed(const QString& reason);

private:
    // Asserted, RTS pulls the chip's EN low on the usual auto-reset wiring.
    void setRequestToSend(bool asserted);

    class Device;
    std::unique_ptr<Device> device_;
};
