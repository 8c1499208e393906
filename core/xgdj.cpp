/*
 * Builds the goods dialog and lets only number keys into Edit27.
 */
#include "core/xgdj.h"

#include "core/temp.h"

TFormxgdj::TFormxgdj(QWidget *owner) : QDialog(owner)
{
    setupUi(this);
    filterNumericKeys(Edit27);
}
