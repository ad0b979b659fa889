#include "app/CaptionFit.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>

namespace {
// Smaller than this a caption is not read anyway; it stops the shrinking.
constexpr qreal kSmallestPointSize = 5;
constexpr qreal kPointSizeStep = 0.5;

QRect inWindow(const QWidget& control, const QRect& rect) {
    return rect.translated(control.mapTo(control.window(), QPoint()));
}

QRect labelContents(const QLabel& label) {
    const int margin = label.margin();
    return label.contentsRect().adjusted(margin, margin, -margin, -margin);
}

QRect buttonContents(const QPushButton& button) {
    QStyleOptionButton option;
    option.initFrom(&button);
    return button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button);
}

// A caption's text, the control's contents it is laid out in, and how it is aligned there.
struct CaptionLayout {
    QString text;
    QRect contents;
    int alignment;
};

CaptionLayout captionLayout(const QWidget& control) {
    if (const auto* label = qobject_cast<const QLabel*>(&control))
        return {label->text(), labelContents(*label), int(label->alignment())};
    const auto& button = static_cast<const QPushButton&>(control);
    return {button.text(), buttonContents(button), Qt::AlignCenter | Qt::TextShowMnemonic};
}

// Where the caption is drawn with the control's present font, in the window; nothing when there is no caption.
QRect drawnCaption(const QWidget& control) {
    const CaptionLayout layout = captionLayout(control);
    if (layout.text.isEmpty())
        return {};
    return inWindow(control, control.style()->itemTextRect(control.fontMetrics(), layout.contents, layout.alignment,
                                                           true, layout.text));
}

// A sibling painted after the control and laid over one of its ends takes that end from the caption's room.
QRect shortOfCoveringSiblings(const QWidget& control, QRect room) {
    const QObjectList& siblings = control.parentWidget()->children();
    for (qsizetype index = siblings.indexOf(&control) + 1; index < siblings.size(); ++index) {
        const auto* sibling = qobject_cast<const QWidget*>(siblings[index]);
        if (sibling == nullptr || sibling->isHidden() || sibling->isWindow())
            continue;
        const QRect cover = inWindow(*sibling, sibling->rect());
        if (!cover.intersects(room))
            continue;
        if (cover.center().x() < room.center().x())
            room.setLeft(cover.right() + 1);
        else
            room.setRight(cover.left() - 1);
    }
    return room;
}

// Where on the window the caption may be drawn: the control's contents, inside every control that holds
// it, short of the siblings laid over it.
QRect captionRoom(const QWidget& control) {
    QRect room = inWindow(control, captionLayout(control).contents);
    for (const QWidget* holder = control.parentWidget(); holder != nullptr; holder = holder->parentWidget())
        room &= inWindow(*holder, holder->contentsRect());
    return shortOfCoveringSiblings(control, room);
}

bool fits(const QWidget& control, const QRect& room) {
    const QRect drawn = drawnCaption(control);
    return drawn.isNull() || room.contains(drawn);
}
} // namespace

CaptionFitter::CaptionFitter(QWidget& window) : window_(window) {
    QList<QWidget*> controls;
    for (QLabel* label : window.findChildren<QLabel*>())
        controls.append(label);
    for (QPushButton* button : window.findChildren<QPushButton*>())
        controls.append(button);
    // The resolve mask of a control's font holds what the control chose itself, such as a smaller size.
    for (QWidget* control : controls)
        captions_.insert(control, Caption{control->font()});
    window.installEventFilter(this);
}

void CaptionFitter::growWithCaption(std::initializer_list<QLabel*> labels) {
    for (QLabel* label : labels)
        captions_[label].growsWithCaption = true;
}

void CaptionFitter::fitAll() {
    for (QWidget* control : captions_.keys())
        fit(*control);
}

void CaptionFitter::fit(QWidget& control) {
    const Caption& caption = captions_[&control];
    // Also for a caption that was not shrunk: a control with a style sheet of its own does not follow a change of
    // its window's font by itself.
    control.setFont(caption.layoutFont);
    auto* growingLabel = caption.growsWithCaption ? static_cast<QLabel*>(&control) : nullptr;
    if (growingLabel != nullptr)
        growingLabel->adjustSize();
    if (shrinkUntilItFits(control, caption.layoutFont) && growingLabel != nullptr)
        growingLabel->adjustSize();
}

bool CaptionFitter::shrinkUntilItFits(QWidget& control, const QFont& layoutFont) {
    const QRect room = captionRoom(control);
    const qreal layoutPointSize = control.font().pointSizeF(); // none for a font given in pixels: left as it is
    qreal pointSize = layoutPointSize;
    while (!fits(control, room) && pointSize > kSmallestPointSize) {
        pointSize = std::max(pointSize - kPointSizeStep, kSmallestPointSize);
        QFont smaller = layoutFont;
        smaller.setPointSizeF(pointSize);
        control.setFont(smaller);
    }
    return pointSize != layoutPointSize;
}

bool CaptionFitter::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_ && event->type() == QEvent::FontChange)
        fitAll();
    return false;
}
