#include "app/ToolLog.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QString>
#include <QTextBlock>

#include <functional>
#include <string_view>

ToolLog::ToolLog(QPlainTextEdit& box) : box_(box), toolLine_(box.document()) {
    box_.setMaximumBlockCount(kMaxLines);
    // Every update would stay on the undo stack, which would then grow with the output.
    box_.setUndoRedoEnabled(false);
}

void ToolLog::startRun() {
    box_.clear();
    terminal_ = TerminalText();
    toolLine_ = QTextCursor(box_.document());
}

void ToolLog::showOutput(const QByteArray& chunk) {
    show(terminal_.feed(std::string_view(chunk.constData(), static_cast<size_t>(chunk.size()))));
}

void ToolLog::endOutput() {
    show(terminal_.finish());
}

// Only the tool's own line is replaced, so an update costs what it shows, whatever the log holds. A terminal's
// line becomes empty only by ending, so an update with no ended line and nothing on the current one changes
// nothing; a line of the window's own written meanwhile stays.
void ToolLog::show(const TerminalUpdate& update) {
    if (update.finishedLines.empty() && update.currentLine.empty())
        return;
    keepingBottomInView([this, &update] {
        QTextCursor cursor = toolLine_;
        cursor.movePosition(QTextCursor::StartOfBlock);
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        cursor.insertText(QString::fromStdString(textReplacingLastLine(update)));
        toolLine_ = cursor;
    });
}

void ToolLog::appendLine(const QString& line) {
    keepingBottomInView([this, &line] { emptyLastLine().insertText(line); });
}

void ToolLog::continueBelow() {
    terminal_ = TerminalText();
    keepingBottomInView([this] { toolLine_ = emptyLastLine(); });
}

QTextCursor ToolLog::emptyLastLine() {
    QTextCursor cursor(box_.document());
    cursor.movePosition(QTextCursor::End);
    if (!cursor.block().text().isEmpty())
        cursor.insertBlock();
    return cursor;
}

// A view at the bottom follows the output, as appending would; one scrolled up by the user stays put.
void ToolLog::keepingBottomInView(const std::function<void()>& edit) {
    QScrollBar& bar = *box_.verticalScrollBar();
    const bool atBottom = bar.value() == bar.maximum();
    edit();
    if (atBottom)
        bar.setValue(bar.maximum());
}
