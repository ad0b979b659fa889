#include "platform/qt/BoardPort.h"

#include "platform/NamedPorts.h"

#include <QSerialPort>

// Qt Serial Port does the system's part.
class BoardPort::Device : public QSerialPort {
public:
    using QSerialPort::QSerialPort;
};

namespace {
bool endsListening(QSerialPort::SerialPortError error) {
    return error == QSerialPort::ResourceError || error == QSerialPort::ReadError || error == QSerialPort::UnknownError;
}
} // namespace

BoardPort::BoardPort(QObject* parent) : QObject(parent), device_(std::make_unique<Device>()) {
    connect(device_.get(), &QSerialPort::readyRead, this, [this] { emit received(device_->readAll()); });
    connect(device_.get(), &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError error) {
        // Setting a line a port does not have is refused with an error of its own, which changes nothing. A read
        // that fails, as on a device whose other end has gone, fails again at once: the port is given up.
        if (!endsListening(error) || !device_->isOpen())
            return;
        const QString reason = device_->errorString();
        close();
        emit failed(reason);
    });
}

BoardPort::~BoardPort() = default;

std::optional<PortOpenFailure> BoardPort::open(const QByteArray& port, std::uint32_t rate) {
    close();
    device_->setPortName(QString::fromLocal8Bit(deviceOfPort(port.toStdString())));
    // No flush on open: the board's first lines may already wait in the adapter.
    if (!device_->open(QIODevice::ReadOnly))
        return PortOpenFailure{device_->errorString()};
    device_->setDataTerminalReady(false);
    device_->setRequestToSend(false);
    if (!device_->setBaudRate(static_cast<qint32>(rate))) {
        PortOpenFailure failure{device_->errorString(), true};
        close();
        return failure;
    }
    device_->clearError();
    return std::nullopt;
}

void BoardPort::close() {
    if (device_->isOpen())
        device_->close();
}

bool BoardPort::isOpen() const {
    return device_->isOpen();
}

void BoardPort::discardInput() {
    if (device_->isOpen())
        device_->clear(QSerialPort::Input);
}

void BoardPort::setRequestToSend(bool asserted) {
    device_->setRequestToSend(asserted);
}
