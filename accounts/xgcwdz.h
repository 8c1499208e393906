#pragma once
#include <QDialog>

#include "ui_xgcwdz.h"

// The amounts and the remark of one saved statement line, for the caller to
// fill and read: "确定" closes with Yes, "取消" with No.
class TFormxgcwdz : public QDialog, public Ui::TFormxgcwdz {
    Q_OBJECT
public:
    explicit TFormxgcwdz(QWidget *owner = nullptr);
};
