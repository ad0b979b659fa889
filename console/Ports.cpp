#include "app/Unit1.h"
#include "console/ComboBoxes.h"
#include "console/PortList.h"

#include <QAbstractItemView>
#include <QStyle>

#include <algorithm>

namespace {
constexpr int kItemPadding = 12; // room for the item's own margins

// The box is narrow; its list opens as wide as the longest name, such as /dev/ttyUSB0, scroll bar included.
void showNamesWhole(QComboBox& box) {
    QAbstractItemView& list = *box.view();
    int widest = 0;
    for (int index = 0; index < box.count(); ++index)
        widest = std::max(widest, list.fontMetrics().horizontalAdvance(box.itemText(index)));
    const int margins = 2 * list.frameWidth() + list.style()->pixelMetric(QStyle::PM_ScrollBarExtent) + kItemPadding;
    list.setMinimumWidth(widest + margins);
}

void fillWithSerialPorts(QComboBox& box) {
    for (const std::string& port : listSerialPorts())
        box.addItem(QString::fromLocal8Bit(port.data(), static_cast<qsizetype>(port.size())));
    // A box filled from empty selects its first item; no port is chosen until the user picks one.
    box.setCurrentIndex(-1);
    showNamesWhole(box);
}
} // namespace

void TForm1::fillPortBox() {
    clearItemsAndText(*cbbPort);
    // A drop-down list: ports are picked from the list, never typed.
    cbbPort->setEditable(false);
    fillWithSerialPorts(*cbbPort);
}

void TForm1::bntComRefreshClick() {
    clearItemsAndText(*cbbPort);
    fillWithSerialPorts(*cbbPort);
}
