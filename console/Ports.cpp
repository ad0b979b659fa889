#include "app/Unit1.h"
#include "console/ComboBoxes.h"
#include "console/PortList.h"

namespace {
void fillWithSerialPorts(QComboBox& box) {
    for (const std::string& port : listSerialPorts())
        box.addItem(QString::fromLocal8Bit(port.data(), static_cast<qsizetype>(port.size())));
    // A box filled from empty selects its first item; no port is chosen until the user picks one.
    box.setCurrentIndex(-1);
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
