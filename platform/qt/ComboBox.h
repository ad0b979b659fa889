#pragma once

#include <QComboBox>

// A combo box whose drop-down list has items of a fixed height, and, when asked, is as wide as its widest
// item. Both are applied when the list opens: the list itself is made only then, which keeps it out of the
// window's start.
class TComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;

    void setItemHeight(int height) { itemHeight_ = height; }
    void setListFitsItems(bool fits) { listFitsItems_ = fits; }

    void showPopup() override;

private:
    void useItemHeight();
    void fitListToItems();

    int itemHeight_ = 0; // 0: the style's own
    bool listFitsItems_ = false;
    bool itemHeightInUse_ = false;
};
