#include "platform/qt/ComboItems.h"

#include <QComboBox>
#include <QStyledItemDelegate>

namespace {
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

void setItemHeight(QComboBox& box, int height) {
    box.setItemDelegate(new FixedHeightItems(height, &box));
}
