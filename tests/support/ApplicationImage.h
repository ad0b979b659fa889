#pragma once

#include <QByteArray>

// An image that the window flashes, standing for firmware: it begins as every ESP8266 application image does,
// with the byte 0xE9, so that the window's look at an image before writing it finds nothing to ask about.
inline QByteArray applicationImage(const QByteArray& body) {
    return QByteArray(1, '\xE9') + body;
}
