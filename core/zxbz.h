#pragma once
#include <QDialog>

#include "ui_zxbz.h"

// "在线技术支持": how to reach the product's support.
class TFormzxbz : public QDialog, public Ui::TFormzxbz {
    Q_OBJECT
public:
    explicit TFormzxbz(QWidget *owner = nullptr);

    // "返回"
    void BitBtn3Click();
};
