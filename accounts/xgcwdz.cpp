/*
 * Builds the line-editing dialog from its form and centres it on screen.
 */
#include "accounts/xgcwdz.h"

#include "core/FixedDialog.h"

TFormxgcwdz::TFormxgcwdz(QWidget *owner) : QDialog(owner)
{
    setupUi(this);
    centreOnScreen(*this);
}
