#pragma once

#include <QComboBox>

// A combo box whose drop-down list has items of a fixed height, and, when asked, is as wide as its widest
// item. Both are applied when the list opens: the list itself is made only then, which keeps it out of the
// window's start. An editable box's selection follows its text, as a native one's does: text equal to an
// item's selects it, any other text selects none, so the selection is always what the box shows.
class TComboBox : public QComboBox {
public:
    explicit TComboBox(QWidget* parent = nullptr);

    void setItemHeight(int height) { itemHeight_ = height; }
    void setListFitsItems(bool fits) { listFitsItems_ = fits; }

    void showPopup() override;

private:
    void selectItemOf(const QString& text);
    void useItemHeight();
    void fitListToItems();

    int itemHeight_ = 0; // 0: the style's own
    bool listFitsItems_ = false;
    bool itemHeightInUse_ = false;
};
