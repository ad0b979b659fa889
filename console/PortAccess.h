#pragma once

#include <QByteArrayList>
#include <QString>

#include <optional>

// The argument after "--port", which every command gives; empty without one.
QByteArray portOf(const QByteArrayList& arguments);

// The message that takes the place of a tool run whose port, the argument after "--port", is a device file
// the user may not open for reading and writing: the tool would only fail with an error of its own. Nothing
// when the run may start. Only paths are checked (/dev/ttyUSB0); network ports (socket://, rfc2217://) and
// other names are the tool's to open.
std::optional<QString> portAccessRefusal(const QByteArrayList& arguments);
