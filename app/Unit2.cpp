#include "app/Unit2.h"

#include "app/ConsoleState.h"
#include "app/FormCreation.h"
#include "platform/Clicks.h"

TForm2::TForm2(QWidget* parent) : QWidget(parent) {
    console.Form2 = this;
    setupUi(this);
    connect(btnClose, &QPushButton::clicked, this, &TForm2::btnCloseClick);
    onClick(lblEmail, [this] { lblEmailClick(); });
    runCreationHandler([this] { FormCreate(); });
}

TForm2::~TForm2() {
    if (console.Form2 == this)
        console.Form2 = nullptr;
}

void TForm2::FormCreate() {}

void TForm2::lblEmailClick() {}

void TForm2::btnCloseClick() { close(); }
