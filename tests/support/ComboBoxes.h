#pragma once

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QStringList>
#include <QWidget>

inline QStringList itemsOf(const QComboBox& box) {
    QStringList items;
    for (int index = 0; index < box.count(); ++index)
        items << box.itemText(index);
    return items;
}

// Types `text` into `widget` key by key and presses Enter, as a user at the keyboard would.
inline void typeInto(QWidget& widget, const QString& text) {
    const auto press = [&widget](int key, const QString& keyText) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, keyText);
        QApplication::sendEvent(&widget, &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, keyText);
        QApplication::sendEvent(&widget, &up);
    };
    for (const QChar character : text)
        press(character.toUpper().unicode(), QString(character));
    press(Qt::Key_Return, QStringLiteral("\r"));
}
