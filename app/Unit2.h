#pragma once

#include "ui_Unit2.h"

#include <QWidget>

// The About window: the application's name and the maker's contact address.
class TForm2 : public QWidget, public Ui::TForm2 {
    Q_OBJECT

public:
    explicit TForm2(QWidget* parent = nullptr);
    ~TForm2() override;

    void FormCreate();
    void lblEmailClick();
    void btnCloseClick();
};
