#pragma once

#include "ui_Unit2.h"

#include <QDialog>

#include <memory>

class CaptionFitter;

// The About window: the application's name and the maker's contact address. A dialog so that it can be
// shown modally; otherwise an ordinary resizable window.
class TForm2 : public QDialog, public Ui::TForm2 {
    Q_OBJECT

public:
    // `appName` is the title it shows.
    explicit TForm2(const QByteArray& appName, QWidget* parent = nullptr);
    ~TForm2() override;

    void FormCreate();
    void lblEmailClick();
    void btnCloseClick();

private:
    void centreHorizontally(QWidget* control);

    QByteArray appName_;
    std::unique_ptr<CaptionFitter> captionFitter_;
};
