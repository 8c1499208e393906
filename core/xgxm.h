#pragma once
#include <QDialog>

#include "ui_xgxm.h"

// Collects an operator's new name; the caller fills the code and name and
// reads the name back when the dialog is accepted.
class TFormxgxm : public QDialog, public Ui::TFormxgxm {
    Q_OBJECT
public:
    explicit TFormxgxm(QWidget *parent = nullptr);
};
