#include "platform/qt/BoardPort.h"

#include "platform/Handle_win.h"
#include "platform/NamedPorts.h"
#include "platform/SystemText_win.h"

#include <QWinEventNotifier>

#include <windows.h>

#include <array>

namespace {
// A read ends as soon as a byte has come, or after this long with none, and is then issued again.
constexpr DWORD kReadWaitMs = 500;

QString systemWords(DWORD error) {
    return QString::fromLocal8Bit(systemErrorText(error));
}

// "COM10" and above open only in the device namespace; every port name does there.
std::wstring devicePath(const QByteArray& port) {
    const std::string device = deviceOfPort(port.toStdString());
    return wideText(device.rfind("\\\\.\\", 0) == 0 ? device : "\\\\.\\" + device);
}
} // namespace

// The serial port through Win32: overlapped reads, each announced by its event, so that the bytes come from the
// event loop as Qt's own serial port gives them. Qt Serial Port is not built for Windows here.
class BoardPort::Device {
public:
    explicit Device(BoardPort& owner) : owner_(owner), readDone_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
        QObject::connect(&notifier_, &QWinEventNotifier::activated, &owner_, [this] { readEnded(); });
    }
    ~Device() { close(); }
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    std::optional<PortOpenFailure> open(const QByteArray& port, std::uint32_t rate) {
        const HANDLE opened = ::CreateFileW(devicePath(port).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                            FILE_FLAG_OVERLAPPED, nullptr);
        if (opened == INVALID_HANDLE_VALUE)
            return PortOpenFailure{systemWords(::GetLastError())};
        port_ = Handle(opened);
        if (!setLineSettings(rate)) {
            PortOpenFailure failure{systemWords(::GetLastError()), true};
            close();
            return failure;
        }
        // Released both, whatever the driver did as the port opened.
        ::EscapeCommFunction(port_.get(), CLRDTR);
        ::EscapeCommFunction(port_.get(), CLRRTS);
        notifier_.setHandle(readDone_.get());
        notifier_.setEnabled(true);
        startRead();
        return std::nullopt;
    }

    void close() {
        if (!isOpen())
            return;
        notifier_.setEnabled(false);
        DWORD ignored = 0;
        if (::CancelIoEx(port_.get(), &read_) || ::GetLastError() != ERROR_NOT_FOUND)
            ::GetOverlappedResult(port_.get(), &read_, &ignored, TRUE);
        port_ = Handle();
    }

    bool isOpen() const { return port_.get() != nullptr; }

    void discardInput() { ::PurgeComm(port_.get(), PURGE_RXCLEAR); }

    void setRequestToSend(bool asserted) { ::EscapeCommFunction(port_.get(), asserted ? SETRTS : CLRRTS); }

private:
    // 8 data bits, no parity, one stop bit, no flow control, both lines released; reads that end at the first byte.
    bool setLineSettings(std::uint32_t rate) {
        DCB settings{};
        settings.DCBlength = sizeof settings;
        if (!::GetCommState(port_.get(), &settings))
            return false;
        settings.BaudRate = rate;
        settings.ByteSize = 8;
        settings.Parity = NOPARITY;
        settings.StopBits = ONESTOPBIT;
        settings.fBinary = TRUE;
        settings.fParity = FALSE;
        settings.fOutxCtsFlow = FALSE;
        settings.fOutxDsrFlow = FALSE;
        settings.fDsrSensitivity = FALSE;
        settings.fOutX = FALSE;
        settings.fInX = FALSE;
        settings.fNull = FALSE;
        settings.fAbortOnError = FALSE;
        settings.fDtrControl = DTR_CONTROL_DISABLE;
        settings.fRtsControl = RTS_CONTROL_DISABLE;
        if (!::SetCommState(port_.get(), &settings))
            return false;
        COMMTIMEOUTS timeouts{};
        timeouts.ReadIntervalTimeout = MAXDWORD;
        timeouts.ReadTotalTimeoutMultiplier = MAXDWORD;
        timeouts.ReadTotalTimeoutConstant = kReadWaitMs;
        return ::SetCommTimeouts(port_.get(), &timeouts) != 0;
    }

    // The event is set when the read ends, at once or later.
    void startRead() {
        read_ = OVERLAPPED{};
        read_.hEvent = readDone_.get();
        ::ResetEvent(readDone_.get());
        if (!::ReadFile(port_.get(), buffer_.data(), static_cast<DWORD>(buffer_.size()), nullptr, &read_) &&
            ::GetLastError() != ERROR_IO_PENDING)
            lose(::GetLastError());
    }

    void readEnded() {
        if (!isOpen())
            return;
        DWORD count = 0;
        if (!::GetOverlappedResult(port_.get(), &read_, &count, FALSE)) {
            // A wake-up before the read has ended is no loss: the event comes again when it ends.
            if (const DWORD error = ::GetLastError(); error != ERROR_IO_INCOMPLETE)
                lose(error);
            return;
        }
        // The read is over before its bytes go out: a handler may close the port.
        const QByteArray bytes(buffer_.data(), static_cast<qsizetype>(count));
        startRead();
        if (!bytes.isEmpty())
            emit owner_.received(bytes);
    }

    void lose(DWORD error) {
        const QString reason = systemWords(error);
        close();
        emit owner_.failed(reason);
    }

    BoardPort& owner_;
    Handle readDone_;
    Handle port_;
    QWinEventNotifier notifier_;
    OVERLAPPED read_{};
    std::array<char, 4096> buffer_{};
};

BoardPort::BoardPort(QObject* parent) : QObject(parent), device_(std::make_unique<Device>(*this)) {}

BoardPort::~BoardPort() = default;

std::optional<PortOpenFailure> BoardPort::open(const QByteArray& port, std::uint32_t rate) {
    close();
    return device_->open(port, rate);
}

void BoardPort::close() {
    device_->close();
}

bool BoardPort::isOpen() const {
    return device_->isOpen();
}

void BoardPort::discardInput() {
    if (isOpen())
        device_->discardInput();
}

void BoardPort::setRequestToSend(bool asserted) {
    device_->setRequestToSend(asserted);
}
