#pragma once
#include <QDialog>

#include "ui_xgxmz.h"

// The new name of a waiting person.
class TFormxgxmz : public QDialog, public Ui::TFormxgxmz {
    Q_OBJECT
public:
    explicit TFormxgxmz(QWidget *owner = nullptr);
};
