#pragma once

#include <QCoreApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QWidget>

// A user's key press and release on `widget`, which has the focus.
inline void pressKey(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                     const QString& text = QString()) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(widget, &press);
    QCoreApplication::sendEvent(widget, &release);
}

// A user's typing of `text` into `widget`, one key at a time, replacing what it held: all selected, then the
// keys, or Backspace for no text.
inline void retype(QWidget* widget, const QString& text) {
    pressKey(widget, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        pressKey(widget, Qt::Key_Backspace);
    for (const QChar character : text)
        pressKey(widget, character.unicode(), Qt::NoModifier, QString(character));
}
