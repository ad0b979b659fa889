#include "app/Unit1.h"

// The user's choices as the flashing tool receives them: the boxes' texts in the system's code page.

QByteArray TForm1::textOf(const QComboBox* box) {
    return box->currentText().toLocal8Bit();
}

QByteArray TForm1::chosenPort() const {
    return textOf(cbbPort);
}
