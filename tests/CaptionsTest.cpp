#include "app/CaptionFit.h"
#include "app/Translation.h"
#include "app/Unit2.h"
#include "tests/support/FormFixture.h"
#include "tests/support/NamedCase.h"

#include <QAccessible>
#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLocale>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>

#include <gmock/gmock.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

struct Language : NamedCase<Language> {
    QLocale locale;
};

const Language kLanguages[] = {{"English", QLocale(QLocale::English, QLocale::UnitedStates)},
                               {"French", QLocale(QLocale::French, QLocale::France)}};

// The desktop's font: Debian's default, and the default of many desktops, at the sizes users choose.
struct DesktopFont {
    const char* family;
    int points;
};

constexpr int kSmallestPoints = 10;
constexpr int kLargestPoints = 12;

const DesktopFont kDesktopFonts[] = {
    {"DejaVu Sans", kSmallestPoints}, {"DejaVu Sans", 11}, {"DejaVu Sans", kLargestPoints},
    {"Noto Sans", kSmallestPoints},   {"Noto Sans", 11},   {"Noto Sans", kLargestPoints}};

using Setting = std::tuple<Language, DesktopFont>;

// Both windows as at start-up, shown, in one of the languages of the catalogues, with a desktop font.
class CaptionsTest : public BothWindowsFixture, public testing::WithParamInterface<Setting> {
protected:
    std::unique_ptr<Translation> translation;

    void SetUp() override {
        BothWindowsFixture::SetUp();
        const auto& [language, desktopFont] = GetParam();
        QFont font(QString::fromLatin1(desktopFont.family), desktopFont.points);
        ASSERT_EQ(QFontInfo(font).family(), font.family()) << "font not installed";
        translation = std::make_unique<Translation>(language.locale);
        showBothWindows(font);
    }

    void TearDown() override {
        BothWindowsFixture::TearDown();
        translation.reset();
    }
};

// ---- Every caption readable whole

QString name(const QWidget* control) {
    return control->objectName();
}

QString text(const QRect& rect) {
    return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

QRect inWindow(const QWidget* control, const QRect& rect) {
    return QRect(control->mapTo(control->window(), rect.topLeft()), rect.size());
}

// Where the control draws its caption, in its own coordinates; nothing for a control without one.
std::optional<QRect> captionRect(const QWidget* control) {
    if (const auto* label = qobject_cast<const QLabel*>(control)) {
        if (label->text().isEmpty())
            return std::nullopt;
        const int margin = label->margin();
        const QRect contents = label->contentsRect().adjusted(margin, margin, -margin, -margin);
        return label->style()->itemTextRect(label->fontMetrics(), contents, int(label->alignment()), true,
                                            label->text());
    }
    if (const auto* button = qobject_cast<const QPushButton*>(control)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const QRect contents = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        return button->style()->itemTextRect(button->fontMetrics(), contents, Qt::AlignCenter | Qt::TextShowMnemonic,
                                             true, button->text());
    }
    return std::nullopt;
}

// What the control may draw on: its contents, inside the contents of every control that holds it.
QRect drawableArea(const QWidget* control) {
    QRect area = inWindow(control, control->contentsRect());
    if (const auto* label = qobject_cast<const QLabel*>(control))
        area.adjust(label->margin(), label->margin(), -label->margin(), -label->margin());
    if (const auto* button = qobject_cast<const QPushButton*>(control)) {
        QStyleOptionButton option;
        option.initFrom(button);
        area = inWindow(control, button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button));
    }
    for (const QWidget* holder = control->parentWidget(); holder != nullptr; holder = holder->parentWidget())
        area &= inWindow(holder, holder->contentsRect());
    return area;
}

// The visible controls of a window in the order they are painted: a control covers those painted before it.
void appendInPaintOrder(QWidget* control, std::vector<QWidget*>& order) {
    order.push_back(control);
    for (QWidget* child : control->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->isVisible() && !child->isWindow())
            appendInPaintOrder(child, order);
}

// One message per caption that is cut, reaches past what holds it, or lies under another control.
std::vector<std::string> unreadableCaptions(QWidget* window) {
    std::vector<QWidget*> paintOrder;
    appendInPaintOrder(window, paintOrder);
    std::vector<std::string> faults;
    for (auto control = paintOrder.begin(); control != paintOrder.end(); ++control) {
        const std::optional<QRect> caption = captionRect(*control);
        if (!caption)
            continue;
        const QRect drawn = inWindow(*control, *caption);
        const QRect area = drawableArea(*control);
        if (!area.contains(drawn))
            faults.push_back(QStringLiteral("%1 draws its caption on %2, beyond %3")
                                 .arg(name(*control), text(drawn), text(area))
                                 .toStdString());
        for (auto above = std::next(control); above != paintOrder.end(); ++above) {
            if (!(*control)->isAncestorOf(*above) && inWindow(*above, (*above)->rect()).intersects(drawn))
                faults.push_back(QStringLiteral("%1 covers %2").arg(name(*above), name(*control)).toStdString());
        }
    }
    return faults;
}

QString widest(const QString& characters, const QFontMetrics& metrics) {
    return *std::max_element(characters.begin(), characters.end(), [&metrics](QChar first, QChar second) {
        return metrics.horizontalAdvance(first) < metrics.horizontalAdvance(second);
    });
}

// The longest chip facts the tool reports, each character the widest one it may be.
void showWidestChipFacts(TForm1& form) {
    const QString hex = widest(QStringLiteral("0123456789abcdef"), form.lblMacAddress->fontMetrics());
    const QString decimal = widest(QStringLiteral("0123456789"), form.lblFlashSize->fontMetrics());
    const QString byte = hex + hex;
    form.setChipCaption(form.lblMacAddress, QStringLiteral("Mac Address : ") + QStringList(6, byte).join(':'));
    form.setChipCaption(form.lblFlashSize, QStringLiteral("Flash Size : ") + decimal + decimal + QStringLiteral("MB"));
    form.setChipCaption(form.lblChipid, QStringLiteral("Chip ID : 0x") + byte + byte + byte + byte);
}

TEST_P(CaptionsTest, EveryCaptionIsReadableWholeAtStartUp) {
    for (QWidget* window : windows())
        EXPECT_THAT(unreadableCaptions(window), testing::IsEmpty()) << name(window).toStdString();
}

// The point sizes the ChipInfo captions are drawn at: one for all of them, however large the text.
std::vector<qreal> chipCaptionSizes(const TForm1& form) {
    return {form.lblMacAddress->font().pointSizeF(), form.lblFlashSize->font().pointSizeF(),
            form.lblChipid->font().pointSizeF()};
}

TEST_P(CaptionsTest, ChipFactsAndTheRunningStatusAreReadableWhole) {
    form->setRunningStatus();
    showWidestChipFacts(*form);

    EXPECT_THAT(unreadableCaptions(form.get()), testing::IsEmpty());
    EXPECT_THAT(chipCaptionSizes(*form), testing::Each(chipCaptionSizes(*form).front()));
}

// Where a drop-down list draws `text`, and where it may: its edit field, as the style lays the box out.
std::pair<QRect, QRect> drawnChoice(const QComboBox* box, const QString& text) {
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = box->isEditable();
    option.frame = box->hasFrame();
    const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
    const QRect drawn = box->style()->itemTextRect(box->fontMetrics(), field.adjusted(1, 0, -1, 0),
                                                   int(option.textAlignment), true, text);
    return {drawn, field};
}

// One message per choice of the option boxes that its box cannot show whole.
std::vector<std::string> unreadableChoices(const TForm1& form) {
    std::vector<std::string> faults;
    for (const QComboBox* box : {form.cbbFlashMode, form.cbbFlashSize, form.cbbFrequency, form.cbbSpeed}) {
        for (int index = 0; index < box->count(); ++index) {
            const auto [drawn, field] = drawnChoice(box, box->itemText(index));
            if (!field.contains(drawn))
                faults.push_back(QStringLiteral("%1 draws \"%2\" on %3, beyond %4")
                                     .arg(name(box), box->itemText(index), text(drawn), text(field))
                                     .toStdString());
        }
    }
    return faults;
}

TEST_P(CaptionsTest, EveryChoiceOfTheOptionBoxesIsReadableWhole) {
    EXPECT_THAT(unreadableChoices(*form), testing::IsEmpty());
}

// As the desktop changes it: the windows hear of it through posted events.
void changeDesktopFont(const QFont& font) {
    QApplication::setFont(font);
    QCoreApplication::sendPostedEvents();
}

// The desktop's font changes while the windows are open, to the other end of the sizes users choose and back:
// the captions follow it both ways, and one drawn smaller for a large font gets its own font back.
TEST_P(CaptionsTest, CaptionsFollowAChangeOfTheDesktopFont) {
    std::vector<std::pair<QWidget*, QFont>> startFonts;
    for (QWidget* window : windows())
        for (QWidget* control : window->findChildren<QWidget*>())
            startFonts.emplace_back(control, control->font());
    const QFont desktopFont = QApplication::font();
    QFont otherSize = desktopFont;
    otherSize.setPointSize(desktopFont.pointSize() == kLargestPoints ? kSmallestPoints : kLargestPoints);

    changeDesktopFont(otherSize);
    for (QWidget* window : windows())
        EXPECT_THAT(unreadableCaptions(window), testing::IsEmpty()) << name(window).toStdString();
    EXPECT_THAT(unreadableChoices(*form), testing::IsEmpty());
    changeDesktopFont(desktopFont);

    for (const auto& [control, font] : startFonts)
        EXPECT_EQ(control->font().toString().toStdString(), font.toString().toStdString())
            << name(control).toStdString();
}

// ---- Captions of one group box at one size

// Three labels stacked as in the ChipInfo group, each 25 pixels high and 20 below the one above, so that a tall
// caption reaches into the room of the next; each as wide as its caption.
class StackedCaptions {
public:
    QWidget window;
    QGroupBox* group = new QGroupBox(QStringLiteral("Group"), &window);
    std::vector<QLabel*> labels;
    CaptionFitter fitter;

    explicit StackedCaptions(qreal pointSize) : fitter(makeLabels(pointSize)) {
        fitter.growWithCaption({labels[0], labels[1], labels[2]});
        fitter.fitAll();
        window.show();
    }

    std::vector<qreal> pointSizes() const {
        std::vector<qreal> sizes;
        for (const QLabel* label : labels)
            sizes.push_back(label->font().pointSizeF());
        return sizes;
    }

private:
    QWidget& makeLabels(qreal pointSize) {
        window.resize(260, 160);
        group->setGeometry(20, 20, 185, 105);
        int top = 38; // below the group's title, as in the ChipInfo group
        for (const char* caption : {"Mac Address :", "Flash Size : ", "Chip ID :"}) {
            auto* label = new QLabel(QString::fromLatin1(caption), group);
            label->setGeometry(12, top, 117, 25);
            QFont font = label->font();
            font.setPointSizeF(pointSize);
            label->setFont(font);
            labels.push_back(label);
            top += 20;
        }
        return window;
    }
};

TEST(GroupCaptionsTest, AreDrawnAtOneSizeAtWhichAllFitWhereTheirFontIsTooLarge) {
    constexpr qreal kTooLarge = 20;
    StackedCaptions stacked(kTooLarge);

    EXPECT_THAT(stacked.pointSizes(), testing::Each(stacked.pointSizes().front()));
    EXPECT_LT(stacked.pointSizes().front(), kTooLarge);
    EXPECT_THAT(unreadableCaptions(&stacked.window), testing::IsEmpty());
}

TEST(GroupCaptionsTest, FollowALongerCaptionOfOneOfThemTogether) {
    constexpr qreal kFitting = 7;
    StackedCaptions stacked(kFitting);
    ASSERT_THAT(stacked.pointSizes(), testing::Each(kFitting));

    stacked.labels[1]->setText(QStringLiteral("Flash Size : 16MB, as the chip's flash ID says"));
    stacked.fitter.fit(*stacked.labels[1]);

    EXPECT_THAT(stacked.pointSizes(), testing::Each(stacked.pointSizes().front()));
    EXPECT_LT(stacked.pointSizes().front(), kFitting);
    EXPECT_THAT(unreadableCaptions(&stacked.window), testing::IsEmpty());
}

// ---- Accessible names that begin with what the user sees

// The caption a user sees on a control or on the label that names it; empty when there is none.
QString visibleCaption(const QWidget* control) {
    if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        return QString(button->text()).remove(QLatin1Char('&'));
    if (const auto* group = qobject_cast<const QGroupBox*>(control))
        return group->title();
    for (const QLabel* label : control->window()->findChildren<QLabel*>())
        if (label->buddy() == control)
            return label->text();
    return QString();
}

TEST_P(CaptionsTest, AccessibleNamesBeginWithTheVisibleCaption) {
    int named = 0;
    for (QWidget* window : windows()) {
        for (QWidget* control : window->findChildren<QWidget*>()) {
            const QString caption = visibleCaption(control);
            if (caption.isEmpty())
                continue;
            // A box that shows a value is named by it; it is named by its label when it shows none.
            if (auto* box = qobject_cast<QComboBox*>(control))
                box->setCurrentIndex(-1);
            const QString accessibleName = QAccessible::queryAccessibleInterface(control)->text(QAccessible::Name);
            EXPECT_TRUE(accessibleName.startsWith(caption))
                << name(control).toStdString() << ": \"" << accessibleName.toStdString() << "\" for \""
                << caption.toStdString() << "\"";
            ++named;
        }
    }
    EXPECT_EQ(named, 21); // the buttons of both windows, Stop, Monitor and Reset among them, the option boxes and
                          // the ChipInfo group
}

std::string settingName(const testing::TestParamInfo<Setting>& info) {
    const auto& [language, desktopFont] = info.param;
    std::string family = desktopFont.family;
    family.erase(std::remove(family.begin(), family.end(), ' '), family.end());
    return std::string(language.name) + '_' + family + '_' + std::to_string(desktopFont.points) + "pt";
}

INSTANTIATE_TEST_SUITE_P(LanguagesAndFonts, CaptionsTest,
                         testing::Combine(testing::ValuesIn(kLanguages), testing::ValuesIn(kDesktopFonts)),
                         settingName);

} // namespace
