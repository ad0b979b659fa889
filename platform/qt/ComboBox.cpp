#include "platform/qt/ComboBox.h"

#include <QAbstractItemView>
#include <QLineEdit>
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

TComboBox::TComboBox(QWidget* parent) : QComboBox(parent) {
    connect(this, &QComboBox::editTextChanged, this, &TComboBox::selectItemOf);
}

// Selecting rewrites the text and deselecting empties it; the text is then put back as the user left it, with
// the cursor and the part an inline completion selected, so that typing goes on where it was.
void TComboBox::selectItemOf(const QString& text) {
    if (!isEditable())
        return;
    const int item = findText(text);
    if (item == currentIndex())
        return;
    QLineEdit& edit = *lineEdit();
    const int cursor = edit.cursorPosition();
    const int selectionStart = edit.selectionStart();
    const int selectionLength = edit.selectionLength();
    setCurrentIndex(item);
    if (item == -1)
        setEditText(text);
    if (selectionLength == 0)
        edit.setCursorPosition(cursor);
    else if (cursor == selectionStart)
        edit.setSelection(selectionStart + selectionLength, -selectionLength);
    else
        edit.setSelection(selectionStart, selectionLength);
}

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
