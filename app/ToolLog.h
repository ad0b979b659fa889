#pragma once

#include "console/TerminalText.h"

#include <QByteArray>
#include <QTextCursor>

#include <functional>

class QPlainTextEdit;
class QString;

// The log box showing the tool's output as a terminal would: an update that returns to the start of its line
// overwrites it, and control characters and colour codes are not drawn. A line the user types is the user's;
// it is not part of the tool's output. The oldest lines give way beyond kMaxLines, so a tool that floods its
// output cannot exhaust memory.
class ToolLog {
public:
    static constexpr int kMaxLines = 20000; // a real tool prints a few hundred; a 16 MB backup a few thousand

    explicit ToolLog(QPlainTextEdit& box);

    // An empty box and a fresh terminal for a new run.
    void startRun();
    void showOutput(const QByteArray& chunk);
    // The tool's output has ended: a character it left unfinished is shown as such.
    void endOutput();
    // A line of the window's own, below what the tool has shown.
    void appendLine(const QString& line);
    // A fresh terminal below what the box shows, for the tool run again: what the box shows stays.
    void continueBelow();

private:
    void show(const TerminalUpdate& update);
    // At the start of the box's last line, added when the last one holds text.
    QTextCursor emptyLastLine();
    void keepingBottomInView(const std::function<void()>& edit);

    QPlainTextEdit& box_;
    TerminalText terminal_;
    QTextCursor toolLine_; // in the line the tool is writing; moves with edits above it
};
