/*
 * Builds the person-name dialog, with a 14-pixel font and a length limit on Edit50.
 */
#include "core/tfgl.h"

#include "core/TextWidths.h"

TFormtfgl::TFormtfgl(QWidget *owner) : QDialog(owner)
{
    setupUi(this);
    QFont nameFont = Edit50->font();
    nameFont.setPixelSize(14);
    Edit50->setFont(nameFont);
    Edit50->setMaxLength(TextWidths::PersonName);
}
