#pragma once
#include <QDialog>

#include "ui_khcxtj.h"

// The condition of the customer query: a name or pinyin code.
class TFormkhcxtj : public QDialog, public Ui::TFormkhcxtj {
    Q_OBJECT
public:
    explicit TFormkhcxtj(QWidget *owner = nullptr);
};
