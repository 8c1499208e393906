/*
 * Builds the dialog and gives Edit50 a 14-pixel font.
 */
#include "core/xgxmz.h"

TFormxgxmz::TFormxgxmz(QWidget *owner) : QDialog(owner)
{
    setupUi(this);
    QFont nameFont = Edit50->font();
    nameFont.setPixelSize(14);
    Edit50->setFont(nameFont);
}
