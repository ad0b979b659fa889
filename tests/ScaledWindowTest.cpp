#include "app/Unit2.h"
#include "platform/qt/QtPlatform.h"
#include "tests/support/FormFixture.h"

#include <QGuiApplication>
#include <QScreen>

#include <gmock/gmock.h>

#include <cmath>
#include <string>
#include <vector>

// The windows on the screen of the desktop the test runs on. CTest runs this file once per desktop scale, on a
// 3840 x 2160 screen, and names the scale it set up in FLASHDOCK_TEST_SCALE_PERCENT; without it, the scale is
// 100 %.

namespace {

qreal desktopScale() {
    constexpr int kUnscaled = 100;
    bool isSet = false;
    const int percent = qEnvironmentVariableIntValue("FLASHDOCK_TEST_SCALE_PERCENT", &isSet);
    return (isSet ? percent : kUnscaled) / qreal(kUnscaled);
}

// Both windows as at start-up, with Debian's default desktop font, on the screen the desktop reports.
class ScaledWindowTest : public BothWindowsFixture {
protected:
    void SetUp() override {
        BothWindowsFixture::SetUp();
        scripted.screenSize = QtPlatform().primaryScreenSize();
        showBothWindows(QFont(QStringLiteral("DejaVu Sans"), 10));
    }
};

// The controls of `window` whose font differs from the one they have in `laidOut`, a window freshly built from the
// same layout: each one a caption drawn smaller, or larger, than at 100 %.
std::vector<std::string> fontsChangedFrom(const QWidget& laidOut, const QWidget& window) {
    std::vector<std::string> changed;
    for (const QWidget* control : window.findChildren<QWidget*>()) {
        const auto* original = laidOut.findChild<QWidget*>(control->objectName());
        if (original != nullptr && !control->objectName().isEmpty() && control->font() != original->font())
            changed.push_back(control->objectName().toStdString() + " at " +
                              std::to_string(control->font().pointSizeF()) + " points");
    }
    return changed;
}

TEST_F(ScaledWindowTest, BothWindowsAreTheirLayoutEnlargedByTheDesktopScale) {
    for (QWidget* window : windows()) {
        SCOPED_TRACE(window->objectName().toStdString());
        EXPECT_DOUBLE_EQ(window->devicePixelRatioF(), desktopScale());
        // Fonts take as many of the layout's pixels as at 100 %: the text reads as it does there.
        EXPECT_EQ(window->logicalDpiY(), 96);
    }
    EXPECT_EQ(form->size(), QSize(710, 791));
    EXPECT_EQ(about->size(), QSize(393, 123));
    QWidget mainLayout;
    Ui::TForm1().setupUi(&mainLayout);
    QDialog aboutLayout;
    Ui::TForm2().setupUi(&aboutLayout);
    EXPECT_THAT(fontsChangedFrom(mainLayout, *form), testing::IsEmpty());
    EXPECT_THAT(fontsChangedFrom(aboutLayout, *about), testing::IsEmpty());
}

// Centred as at 100 %: the outer frame begins where the window's size, in the units the window is laid out in, is
// centred on the screen, halves rounded. A screen measured in other units than the window would put it hundreds
// of pixels off.
TEST_F(ScaledWindowTest, BothWindowsAreCentredOnTheScreen) {
    const QSize screen = QGuiApplication::primaryScreen()->size();
    for (QWidget* window : windows()) {
        SCOPED_TRACE(window->objectName().toStdString());
        const QPointF centred = QPointF(screen.width() - window->width(), screen.height() - window->height()) / 2;
        const QPoint frame = window->frameGeometry().topLeft();
        EXPECT_LE(std::abs(frame.x() - centred.x()), 0.5);
        EXPECT_LE(std::abs(frame.y() - centred.y()), 0.5);
    }
}

} // namespace
