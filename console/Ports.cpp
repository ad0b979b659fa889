/*
 * Emits the listed port names, decoded from local 8-bit, in one signal, even when empty.
 */
#include "console/FlashingConsole.h"
#include "console/PortList.h"

void FlashingConsole::listPorts() {
    QStringList ports;
    for (const std::string& port : listSerialPorts())
        ports << QString::fromLocal8Bit(port.data(), static_cast<qsizetype>(port.size()));
    emit portsListed(ports);
}
