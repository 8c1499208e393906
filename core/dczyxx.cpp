/*
 * Summary-text lookup whose delete button removes the current row by iid.
 */
#include "core/dczyxx.h"

#include "core/DataMod.h"

TFormdczyxx::TFormdczyxx(QWidget *owner) : LookupDialog(LookupKind::SummaryText, owner)
{
    setupUi(this);
    attach({Edit1, SearchBtn, DBGrid1, BitBtn1});
    connectClick(DeleteBtn, [this] { DeleteBtnClick(); });
}

void TFormdczyxx::DeleteBtnClick()
{
    Query *up = DemoDM->qup;
    up->close();
    up->setSql(QStringLiteral("delete from x_zyb where iid= :iid "));
    // The iid comes from the row that is current in the lookup query, which is then reopened to
    // drop that row.
    up->setParam(QStringLiteral("iid"), query()->field(QStringLiteral("iid")));
    up->execSql();
    query()->reopen();
}
