#pragma once
#include <QDialog>

#include "ui_xgdj.h"

// Collects a goods item's name, code, unit and price; the price edit takes
// only the keys of a number.
class TFormxgdj : public QDialog, public Ui::TFormxgdj {
    Q_OBJECT
public:
    explicit TFormxgdj(QWidget *owner = nullptr);
};
