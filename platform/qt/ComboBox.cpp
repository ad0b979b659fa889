#include "platform/qt/ComboBox.h"

#include <QAbstractItemView>
#include <QStyle>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {
constexpr int kItemPadding = 12; // room for the item's own margins

class FixedHeightItems : public QStyledItemDelegate {
public:
    FixedHeightItems(int height, QObject* parent) : QStyledItemDelegate(parent), height_(height) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), height_};
    }

private:
    int height_;
};
} // namespace

void TComboBox::showPopup() {
    useItemHeight();
    if (listFitsItems_)
        fitListToItems();
    QComboBox::showPopup();
}

void TComboBox::useItemHeight() {
    if (itemHeight_ <= 0 || itemHeightInUse_)
        return;
    setItemDelegate(new FixedHeightItems(itemHeight_, this));
    itemHeightInUse_ = true;
}

// Scroll bar included, so that a name such as rfc2217://192.168.1.20:4000 shows whole in a narrow box.
void TComboBox::fitListToItems() {
    QAbstractItemView& list = *view();
    int widest = 0;
    for (int index = 0; index < count(); ++index)
        widest = std::max(widest, list.fontMetrics().horizontalAdvance(itemText(index)));
    const int margins = 2 * list.frameWidth() + list.style()->pixelMetric(QStyle::PM_ScrollBarExtent) + kItemPadding;
    list.setMinimumWidth(widest + margins);
}
