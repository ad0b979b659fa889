#include "platform/qt/QtPlatform.h"

#include "platform/DeviceAccess.h"
#include "platform/Paths.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QUrl>

namespace {
// Message boxes carry the application's name as their title, as the desktop's own dialogs do. Not set as
// the application's display name: Qt would append that to every window title, the version title included.
QString messageTitle() {
    return QStringLiteral("Flashdock");
}

// A box's text holds outside text: names of files and folders, ports, values the tool printed. Markup in
// them is shown as written, never rendered.
void showTextAsWritten(QMessageBox& box) {
    box.setTextFormat(Qt::PlainText);
}

void showMessage(QMessageBox::Icon icon, const QString& text) {
    QMessageBox box(icon, messageTitle(), text, QMessageBox::Ok, QApplication::activeWindow());
    showTextAsWritten(box);
    box.exec();
}
} // namespace

QSize QtPlatform::primaryScreenSize() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->size() : QSize();
}

void QtPlatform::showInformation(const QString& text) {
    showMessage(QMessageBox::Information, text);
}

void QtPlatform::showError(const QString& text) {
    showMessage(QMessageBox::Critical, text);
}

int QtPlatform::askQuestion(const QString& caption, const QString& message, const std::vector<QuestionButton>& buttons,
                            int defaultResult) {
    QMessageBox box(QMessageBox::Question, caption, message, QMessageBox::NoButton, QApplication::activeWindow());
    showTextAsWritten(box);
    // Escape and the window's close button press this hidden button: the box closes without an answer.
    // Without it, a box whose buttons all accept ignores both.
    QPushButton* closeWithoutAnswer = box.addButton(QMessageBox::Cancel);
    closeWithoutAnswer->hide();
    box.setEscapeButton(closeWithoutAnswer);
    std::vector<std::pair<QAbstractButton*, int>> results;
    for (const QuestionButton& button : buttons) {
        QPushButton* pushButton = box.addButton(button.caption, QMessageBox::AcceptRole);
        results.emplace_back(pushButton, button.result);
        if (button.result == defaultResult)
            box.setDefaultButton(pushButton);
    }
    box.exec();
    for (const auto& [pushButton, result] : results)
        if (box.clickedButton() == pushButton)
            return result;
    return 0; // closed without a button
}

std::optional<QString> QtPlatform::selectDirectory(const QString& initialDir, const QString& title) {
    const QString folder = QFileDialog::getExistingDirectory(QApplication::activeWindow(), title, initialDir);
    if (folder.isEmpty())
        return std::nullopt;
    return folder;
}

std::optional<QString> QtPlatform::selectSaveFile(const SaveDialogRequest& request) {
    QFileDialog dialog(QApplication::activeWindow(), request.title, request.initialDir, request.filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The caller asks about replacing a file itself.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setDefaultSuffix(request.defaultExt.mid(request.defaultExt.startsWith('.') ? 1 : 0));
    dialog.selectFile(request.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

void QtPlatform::setClipboardText(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
}

bool QtPlatform::openUrl(const QString& url) {
    return QDesktopServices::openUrl(QUrl(url));
}

std::optional<QString> QtPlatform::groupNeededForDevice(const QString& path) {
    const std::optional<std::string> group = groupToOpenDevice(path.toLocal8Bit().toStdString());
    if (!group)
        return std::nullopt;
    return QString::fromLocal8Bit(group->data(), static_cast<qsizetype>(group->size()));
}

bool QtPlatform::fileNamesIgnoreCase() {
    return kFileNamesIgnoreCase;
}
