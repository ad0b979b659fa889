#include "app/Unit2.h"

#include "app/CaptionFit.h"
#include "app/Centring.h"
#include "app/FormCreation.h"
#include "platform/qt/Clicks.h"
#include "platform/qt/Platform.h"
#include "platform/qt/WindowSystem.h"

namespace {
constexpr int kLabelWidth = 300;
}

// A window, not a dialog, to the desktop: the default border, resizable, with minimise and maximise.
TForm2::TForm2(const QByteArray& appName, QWidget* parent) : QDialog(parent, Qt::Window), appName_(appName) {
    setupUi(this);
    captionFitter_ = std::make_unique<CaptionFitter>(*this);
    connect(btnClose, &QPushButton::clicked, this, &TForm2::btnCloseClick);
    onClick(lblEmail, [this] { lblEmailClick(); });
    runCreationHandler([this] { FormCreate(); });
    captionFitter_->fitAll();
}

TForm2::~TForm2() = default;

// Placed once: the window has no layout, so resizing it later leaves the controls where they are.
void TForm2::FormCreate() {
    moveOuterFrame(*this, centredPosition(platform().primaryScreenSize(), size()));
    lblTitle->setText(QString::fromLocal8Bit(appName_));
    lblEmail->setText(QString::fromUtf8(FLASHDOCK_CONTACT_EMAIL));
    lblEmail->resize(kLabelWidth, lblEmail->height());
    lblTitle->resize(kLabelWidth, lblTitle->height());
    centreHorizontally(lblEmail);
    centreHorizontally(lblTitle);
    centreHorizontally(btnClose);
}

void TForm2::centreHorizontally(QWidget* control) {
    control->move(roundHalfToEven(width() * 0.5 - control->width() * 0.5), control->y());
}

// Whether a mail program took the link is not checked: without one, nothing happens.
void TForm2::lblEmailClick() {
    platform().openUrl(QStringLiteral("mailto:") + lblEmail->text());
}

// Hidden, not destroyed, so the next "About" shows it again as the user left it.
void TForm2::btnCloseClick() {
    close();
}
