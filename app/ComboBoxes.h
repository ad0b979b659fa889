#pragma once

#include <QComboBox>

// Empties a box of its items and its text. Removing the items alone keeps a text typed into an editable box.
inline void clearItemsAndText(QComboBox& box) {
    box.clear();
    box.clearEditText();
}
