/*
 * Finds the port in the tool's arguments and, for a name starting with '/', asks the platform
 * which group the user lacks; that group's name goes into the refusal.
 */
#include "console/PortAccess.h"

#include "console/ResourceStrings.h"
#include "platform/qt/Platform.h"

QByteArray portOf(const QByteArrayList& arguments) {
    const qsizetype option = arguments.indexOf("--port");
    // When "--port" comes last, value() is out of range and gives an empty array.
    return option >= 0 ? arguments.value(option + 1) : QByteArray();
}

namespace {
bool isDevicePath(const QByteArray& port) {
    return port.startsWith('/');
}
} // namespace

std::optional<QString> portAccessRefusal(const QByteArrayList& arguments) {
    const QByteArray port = portOf(arguments);
    if (!isDevicePath(port))
        return std::nullopt;
    const QString path = QString::fromLocal8Bit(port);
    const std::optional<QString> group = platform().groupNeededForDevice(path);
    if (!group)
        return std::nullopt;
    return unit1::portaccessdenied().arg(path, *group);
}
