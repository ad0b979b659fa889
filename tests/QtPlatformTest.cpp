/*
 * Works the message boxes of QtPlatform as a user would, and checks the answers they give and the
 * way they show their text. A call that shows a box returns only when the box is closed, so each
 * test first arms a timer through onceTheBoxShows and then makes the call. The timer fires in the
 * event loop that the open box runs, finds the box and acts on it. The results are checked once
 * the call has returned.
 */
#include "platform/qt/QtPlatform.h"
#include "console/Questions.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

namespace {

// A box that ignored the user would keep the test waiting for ever.
void failIfStillOpen(QMessageBox& box) {
    // The check waits for the next turn of the event loop, after the action has returned. With the
    // box as context object the timer is dropped if the box is destroyed first, so the captured
    // reference is not used after that.
    QTimer::singleShot(0, &box, [&box] {
        if (box.isVisible()) {
            ADD_FAILURE() << "the box stayed open";
            box.done(0);
        }
    });
}

// Acts on the question box once it is on screen, as a user would.
void onceTheBoxShows(const std::function<void(QMessageBox&)>& act) {
    // On the heap, because this function returns before the box is shown.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        // Until a message box is up the cast gives null, and the next tick a millisecond later
        // looks again.
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            // Stopped before acting, so that no later tick acts a second time. The timer is freed
            // through deleteLater because its own signal is still being delivered.
            poll->stop();
            poll->deleteLater();
            act(*box);
            failIfStillOpen(*box);
        }
    });
    poll->start(1);
}

// The caption must match exactly. If no visible button has it, the failure is recorded and the box
// closed, so the waiting call still returns.
void pressButton(QMessageBox& box, const QString& caption) {
    for (QAbstractButton* button : box.buttons())
        if (button->text() == caption && button->isVisible())
            return button->click();
    ADD_FAILURE() << "no button " << caption.toStdString();
    box.close();
}

void pressEscape(QMessageBox& box) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&box, &press);
}

// Two flags, because a dismissed box must give neither answer: both are false for Escape and for
// the close button.
struct AnswerCase {
    const char* name;
    std::function<void(QMessageBox&)> answer;
    bool yes;
    bool no;
};

TEST(QtPlatformTest, QuestionBoxAnswersYesOnlyForItsYesButton) {
    const std::vector<AnswerCase> cases = {
        {"Yes", [](QMessageBox& box) { pressButton(box, "Yes"); }, true, false},
        {"No", [](QMessageBox& box) { pressButton(box, "No"); }, false, true},
        {"Escape", pressEscape, false, false},
        {"the window's close button", [](QMessageBox& box) { box.close(); }, false, false},
    };
    QtPlatform platform;
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.name);
        onceTheBoxShows(c.answer);
        // Yes is also passed as the last argument, and still a dismissed box must not return it.
        const int result =
            platform.askQuestion("Erase ESP", "Are you sure ?", {{kAnswerYes, "Yes"}, {kAnswerNo, "No"}}, kAnswerYes);
        EXPECT_EQ(result == kAnswerYes, c.yes);
        EXPECT_EQ(result == kAnswerNo, c.no);
    }
}

// The label that shows the box's text.
const QLabel* textLabel(const QMessageBox& box) {
    for (const QLabel* label : box.findChildren<QLabel*>())
        if (label->text() == box.text())
            return label;
    return nullptr;
}

struct BoxCase {
    const char* name;
    std::function<void(QtPlatform&, const QString&)> show;
};

// Names of files, folders and ports reach the boxes; the user sees them as they are written, markup and all.
TEST(QtPlatformTest, EveryBoxShowsItsTextAsWrittenNotAsMarkup) {
    const QString text = QStringLiteral("No firmware detected in the Folder :\n/home/me/<h1>BIG</h1><img src=x>");
    const std::vector<BoxCase> cases = {
        {"information", [](QtPlatform& platform, const QString& text) { platform.showInformation(text); }},
        {"error", [](QtPlatform& platform, const QString& text) { platform.showError(text); }},
        {"question",
         [](QtPlatform& platform, const QString& text) {
             platform.askQuestion("Erase ESP", text, {{kAnswerYes, "Yes"}}, kAnswerYes);
         }},
    };
    QtPlatform platform;
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.name);
        QString shownText;
        // Stays empty if no label carries the box's text, and the comparison with PlainText then
        // fails.
        std::optional<Qt::TextFormat> labelFormat;
        // Capturing locals by reference works because show returns only after the box has been
        // closed here.
        onceTheBoxShows([&](QMessageBox& box) {
            EXPECT_EQ(box.textFormat(), Qt::PlainText);
            shownText = box.text();
            if (const QLabel* label = textLabel(box))
                labelFormat = label->textFormat();
            box.done(0);
        });

        c.show(platform, text);

        EXPECT_EQ(shownText, text);
        EXPECT_EQ(labelFormat, Qt::PlainText);
    }
}

} // namespace
