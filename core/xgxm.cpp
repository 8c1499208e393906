/*
 * Builds the name dialog, whose two buttons accept and reject it.
 */
#include "core/xgxm.h"

TFormxgxm::TFormxgxm(QWidget *parent) : QDialog(parent)
{
    setupUi(this);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}
