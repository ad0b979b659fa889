/*
 * Checks the About window: its place, frame and caption, how it comes back after the user has
 * moved and resized it, and the mail link on it. The main window is made first, since the About
 * window is built from its application name, and is then told of the other. Tests of the modal
 * showing pass in a function to run inside it, gather what they see in local variables and compare
 * once the window has closed.
 */
#include "app/Unit2.h"
#include "platform/qt/WindowSystem.h"
#include "tests/support/FormFixture.h"
#include "tests/support/Mouse.h"

#include <QApplication>

#include <functional>
#include <memory>

namespace {

// Both windows, created in the order of start-up, on a 1920 x 1080 screen.
class AboutWindowTest : public FormFixture {
protected:
    std::unique_ptr<TForm2> about;

    TForm2& createWindows() {
        TForm1& form = createForm();
        about = std::make_unique<TForm2>(form.appName());
        form.setAboutWindow(*about);
        return *about;
    }

    // Reverse order of creation: the About window goes while what the base fixture holds still
    // exists.
    void TearDown() override {
        about.reset();
        FormFixture::TearDown();
    }

    // Clicks "About" and runs `whileShown` inside the modal showing; `whileShown` ends it.
    void showAbout(const std::function<void()>& whileShown) {
        bool ran = false;
        // Queued before the click because a modal showing keeps `click()` from returning; the
        // showing's own event loop then delivers the call. A direct call would run before the
        // window is open.
        QMetaObject::invokeMethod(
            about.get(),
            [&] {
                ran = true;
                whileShown();
                // Ending the showing here turns a `whileShown` that leaves the window open into a
                // failure instead of a test that hangs.
                if (about->isVisible()) {
                    ADD_FAILURE() << "the About window stayed open";
                    about->done(0);
                }
            },
            Qt::QueuedConnection);
        form->btnAbout->click();
        if (!ran) {
            ADD_FAILURE() << "the About window was not shown modally";
            // The queued lambda refers to `ran` and `whileShown`, so it must not be delivered
            // after this function has returned.
            QCoreApplication::removePostedEvents(about.get(), QEvent::MetaCall);
        }
    }

    QList<QRect> controlGeometries() const {
        return {about->lblTitle->geometry(), about->lblEmail->geometry(), about->btnClose->geometry()};
    }
};

// In the order of `controlGeometries()`, as the lists are compared element by element.
const QList<QRect> kPlacedControls = {QRect(46, 16, 300, 25), QRect(46, 48, 300, 25), QRect(159, 88, 75, 25)};

TEST_F(AboutWindowTest, IsCentredAndLaidOutAtCreation) {
    TForm2& window = createWindows();

    // 763.5 and 478.5 both go to the even neighbour. The outer frame as the system has it, where there is one.
    EXPECT_EQ(outerFramePosition(window), QPoint(764, 478));
    // This size gives the halves above: (1920 - 393) / 2 = 763.5 and (1080 - 123) / 2 = 478.5.
    EXPECT_EQ(window.size(), QSize(393, 123));
    EXPECT_EQ(controlGeometries(), kPlacedControls);
    EXPECT_EQ(window.lblTitle->text(), "Flashdock");
    EXPECT_EQ(window.lblEmail->text(), FLASHDOCK_CONTACT_EMAIL);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(AboutWindowTest, HasTheDefaultResizableBorder) {
    TForm2& window = createWindows();
    window.show();

    EXPECT_EQ(window.windowType(), Qt::Window);
    EXPECT_TRUE(window.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_NE(window.minimumSize(), window.maximumSize());
}

TEST_F(AboutWindowTest, AboutShowsItModallyUnderTheMainWindowsCaption) {
    createWindows();
    QString captionWhileShown;
    bool modal = false;

    showAbout([&] {
        captionWhileShown = about->windowTitle();
        modal = QApplication::activeModalWidget() == about.get();
        about->btnClose->click();
    });

    EXPECT_EQ(captionWhileShown, "Flashdock V1.7 Build 44");
    EXPECT_EQ(captionWhileShown, form->windowTitle());
    EXPECT_TRUE(modal);
    EXPECT_FALSE(about->isVisible());
}

// The window grows from 393 x 123 to 700 x 400, yet its controls must neither move nor stretch
// with it.
TEST_F(AboutWindowTest, ReopensAsTheUserLeftItWithItsControlsInPlace) {
    createWindows();
    const QRect userGeometry(100, 120, 700, 400);
    showAbout([&] {
        about->setGeometry(userGeometry);
        about->close(); // the window's own close button
    });
    QRect reopenedGeometry;
    QList<QRect> reopenedControls;

    showAbout([&] {
        reopenedGeometry = about->geometry();
        reopenedControls = controlGeometries();
        about->btnClose->click();
    });

    EXPECT_EQ(reopenedGeometry, userGeometry);
    EXPECT_EQ(reopenedControls, kPlacedControls);
}

class MailLinkTest : public AboutWindowTest, public testing::WithParamInterface<bool> {};

TEST_P(MailLinkTest, HandsTheAddressToTheMailHandlerAndReportsNothing) {
    scripted.urlHandlerWorks = GetParam();
    createWindows();
    // Counted from here, so that messages from start-up do not matter; a failing handler must add
    // none either.
    const QStringList errorsBefore = scripted.errors;
    const QStringList informationsBefore = scripted.informations;

    click(about->lblEmail);

    EXPECT_EQ(scripted.openedUrls, QStringList{QStringLiteral("mailto:" FLASHDOCK_CONTACT_EMAIL)});
    EXPECT_EQ(scripted.errors, errorsBefore);
    EXPECT_EQ(scripted.informations, informationsBefore);
}

INSTANTIATE_TEST_SUITE_P(Handlers, MailLinkTest, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Working" : "Failing"; });

} // namespace
