/*
 * Builds the fixed-size support dialog, whose return button closes it as rejected.
 */
#include "core/zxbz.h"

#include "core/FixedDialog.h"

TFormzxbz::TFormzxbz(QWidget *owner) : QDialog(owner)
{
    setupUi(this);
    connect(BitBtn3, &QPushButton::clicked, this, &TFormzxbz::BitBtn3Click);
    fixDialogSize(*this);
}

void TFormzxbz::BitBtn3Click() { reject(); }
