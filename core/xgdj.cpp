#include "core/xgdj.h"

#include "core/temp.h"

TFormxgdj::TFormxgdj(QWidget *owner) : QDialog(owner)
{
    setupUi(this);
    Edit27->installEventFilter(new NumericKeyEventFilter(Edit27));
}
