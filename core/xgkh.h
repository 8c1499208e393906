#pragma once
#include <QDialog>

#include "ui_xgkh.h"

// Collects a customer's name, pinyin code, telephone and address; the
// pinyin code follows the name as it is typed.
class TFormxgkh : public QDialog, public Ui::TFormxgkh {
    Q_OBJECT
public:
    explicit TFormxgkh(QWidget *owner = nullptr);

    void Edit18Change();
};
