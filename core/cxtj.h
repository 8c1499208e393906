#pragma once
#include <QDialog>

#include "ui_cxtj.h"

// The condition of the goods query: a name or pinyin code.
class TFormcxtj : public QDialog, public Ui::TFormcxtj {
    Q_OBJECT
public:
    explicit TFormcxtj(QWidget *owner = nullptr);
};
