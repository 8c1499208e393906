/*
 * Remark lookup with an extra button that asks, deletes every row of x_bzsmb, and reopens the list
 * sorted by bzsm.
 */
#include "core/dcbzxx.h"

#include "core/DataMod.h"
#include "platform/Prompts.h"

TFormdcbzxx::TFormdcbzxx(QWidget *owner) : LookupDialog(LookupKind::Remark, owner)
{
    setupUi(this);
    attach({Edit1, SearchBtn, DBGrid1, BitBtn1});
    connectClick(DeleteAllBtn, [this] { DeleteAllBtnClick(); });
}

void TFormdcbzxx::DeleteAllBtnClick()
{
    Query *remarks = query();
    // With nothing listed there is nothing to delete, and no question is asked.
    if (!remarks->isOpen() || remarks->isEmpty())
        return;
    if (!prompts().question(QStringLiteral("询问"), QStringLiteral("您确定要全部删除备注记录吗？")))
        return;
    Query *up = DemoDM->qup;
    up->close();
    up->setSql(QStringLiteral("delete from x_bzsmb "));
    up->execSql();
    remarks->close();
    remarks->setSql(QStringLiteral(" select * from x_bzsmb order by bzsm "));
    remarks->open();
}
