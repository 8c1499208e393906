/*
 * Goods lookup: builds the form and attaches its search controls.
 */
#include "core/dcspxx.h"

TFormdcspxx::TFormdcspxx(QWidget *owner) : LookupDialog(LookupKind::Goods, owner)
{
    setupUi(this);
    attach({Edit1, SearchBtn, DBGrid1, BitBtn1});
}
