/*
 * Customer lookup: builds the form and attaches its search controls.
 */
#include "core/dckhxx.h"

TFormdckhxx::TFormdckhxx(QWidget *owner) : LookupDialog(LookupKind::Customer, owner)
{
    setupUi(this);
    attach({Edit1, SearchBtn, DBGrid1, BitBtn1});
}
