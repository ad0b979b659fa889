#include "app/CaptionFit.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>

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

// Where a drop-down list draws its choice: its edit field, a pixel in from each end.
QRect choiceContents(const QComboBox& box) {
    QStyleOptionComboBox option;
    option.initFrom(&box);
    option.editable = box.isEditable();
    option.frame = box.hasFrame();
    return box.style()
        ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &box)
        .adjusted(1, 0, -1, 0);
}

// The choice that takes the most room: the box must show each of them whole.
QString widestChoice(const QComboBox& box) {
    const QFontMetrics metrics = box.fontMetrics();
    QString widest;
    for (int index = 0; index < box.count(); ++index)
        if (metrics.horizontalAdvance(box.itemText(index)) > metrics.horizontalAdvance(widest))
            widest = box.itemText(index);
    return widest;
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
    if (const auto* box = qobject_cast<const QComboBox*>(&control))
        return {widestChoice(*box), choiceContents(*box), int(QStyleOptionComboBox().textAlignment)};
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

// Where on the window the caption may be drawn: the control's contents, inside every control that holds it.
QRect captionRoom(const QWidget& control) {
    QRect room = inWindow(control, captionLayout(control).contents);
    for (const QWidget* holder = control.parentWidget(); holder != nullptr; holder = holder->parentWidget())
        room &= inWindow(*holder, holder->contentsRect());
    return room;
}

// A sibling painted after the control hides what of the caption lies under it.
bool coveredBySibling(const QWidget& control, const QRect& drawn) {
    const QObjectList& siblings = control.parentWidget()->children();
    for (qsizetype index = siblings.indexOf(&control) + 1; index < siblings.size(); ++index) {
        const auto* sibling = qobject_cast<const QWidget*>(siblings[index]);
        if (sibling != nullptr && !sibling->isHidden() && !sibling->isWindow() &&
            inWindow(*sibling, sibling->rect()).intersects(drawn))
            return true;
    }
    return false;
}

bool fits(const QWidget* control) {
    const QRect drawn = drawnCaption(*control);
    return drawn.isNull() || (captionRoom(*control).contains(drawn) && !coveredBySibling(*control, drawn));
}
} // namespace

CaptionFitter::CaptionFitter(QWidget& window) : window_(window) {
    QList<QWidget*> controls;
    for (QLabel* label : window.findChildren<QLabel*>())
        controls.append(label);
    for (QPushButton* button : window.findChildren<QPushButton*>())
        controls.append(button);
    // A drop-down list of the layout offers fixed choices, each to be read whole; a box the user may type into
    // holds whatever is given, such as a long path, and shows what its width allows.
    for (QComboBox* box : window.findChildren<QComboBox*>())
        if (!box->isEditable())
            controls.append(box);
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
    QSet<QWidget*> fitted;
    for (QWidget* control : captions_.keys()) {
        if (fitted.contains(control))
            continue;
        const QList<QWidget*> group = groupOf(*control);
        fitTogether(group);
        fitted.unite(QSet<QWidget*>(group.begin(), group.end()));
    }
}

void CaptionFitter::fit(QWidget& control) {
    fitTogether(groupOf(control));
}

QList<QWidget*> CaptionFitter::groupOf(QWidget& control) const {
    auto* groupBox = qobject_cast<QGroupBox*>(control.parentWidget());
    if (groupBox == nullptr)
        return {&control};
    QList<QWidget*> group;
    for (QWidget* member : groupBox->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (captions_.contains(member))
            group.append(member);
    return group;
}

void CaptionFitter::fitTogether(const QList<QWidget*>& group) {
    QHash<QWidget*, qreal> layoutPointSizes;
    for (QWidget* control : group) {
        // Also for a caption that will not be shrunk: a control with a style sheet of its own does not follow a
        // change of its window's font by itself.
        control->setFont(captions_[control].layoutFont);
        layoutPointSizes.insert(control, control->font().pointSizeF());
        adjustToCaption(*control);
    }
    qreal pointSize = *std::max_element(layoutPointSizes.cbegin(), layoutPointSizes.cend());
    while (!std::all_of(group.cbegin(), group.cend(), fits) && pointSize > kSmallestPointSize) {
        pointSize = std::max(pointSize - kPointSizeStep, kSmallestPointSize);
        for (QWidget* control : group) {
            // A font the layout gives in pixels has no point size and is left as it is.
            if (layoutPointSizes[control] <= pointSize)
                continue;
            QFont smaller = captions_[control].layoutFont;
            smaller.setPointSizeF(pointSize);
            control->setFont(smaller);
            adjustToCaption(*control);
        }
    }
}

void CaptionFitter::adjustToCaption(QWidget& control) {
    if (captions_[&control].growsWithCaption)
        control.adjustSize();
}

bool CaptionFitter::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_ && event->type() == QEvent::FontChange)
        fitAll();
    return false;
}
