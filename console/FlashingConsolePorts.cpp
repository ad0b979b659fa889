/*
 * Announces the system's serial ports and, between runs, keeps that list current. The last list
 * shown is remembered, so that the next look at the system can be compared with it.
 */
#include "console/FlashingConsole.h"
#include "console/PortFollow.h"
#include "console/PortList.h"
#include "console/ResourceStrings.h"
#include "platform/PortDescription.h"

namespace {
QString asText(const std::string& bytes) {
    return QString::fromLocal8Bit(bytes.data(), static_cast<qsizetype>(bytes.size()));
}
} // namespace

void FlashingConsole::listPorts() {
    // With -1 no port is chosen, and flash, for one, refuses to start.
    showPorts(listSerialPorts(), -1);
}

// Between runs only: a run's port, and the box the user sees it by, stay as they were until it ends.
void FlashingConsole::followSystemPorts() {
    if (!idle())
        return;
    const std::string chosen = choices_.choices().port.toStdString();
    const FollowedPorts followed = followPorts(listedPorts_, chosen, listSerialPorts());
    if (followed.listChanged)
        showPorts(followed.ports, followed.chosenIndex);
    if (followed.chosenVanished)
        emit logLine(unit1::portvanished().arg(asText(chosen)));
}

void FlashingConsole::showPorts(const std::vector<std::string>& ports, int chosenIndex) {
    // Stored before the signal, so a slot that calls back into followSystemPorts compares with the
    // new list.
    listedPorts_ = ports;
    QStringList names;
    QStringList descriptions;
    for (const std::string& port : ports) {
        names << asText(port);
        descriptions << asText(serialPortDescription(port));
    }
    emit portsListed(names, descriptions, chosenIndex);
}
