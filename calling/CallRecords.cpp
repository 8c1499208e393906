#include "calling/CallRecords.h"

#include "core/DataMod.h"
#include "core/Global.h"
#include "platform/Clock.h"

namespace CallRecords {

QString callSentence(const QString &name)
{
    return QStringLiteral("请") + name + GlobalSettings->CallSuffix;
}

void logCall(const QString &called)
{
    Query *q = DemoDM->qin;
    q->close();
    q->setSql(QStringLiteral("insert into x_pdhmb(pdhm,sj,drq) values(:pdhm,:sj,:drq)"));
    q->setParam(QStringLiteral("pdhm"), called);
    q->setParam(QStringLiteral("sj"), Clock::now());
    q->setParam(QStringLiteral("drq"), Clock::today());
    q->execSql();
}

void deleteWaitingRow(const QVariant &iid)
{
    Query *q = DemoDM->qup;
    q->close();
    q->setSql(QStringLiteral("delete from x_waitb where iid= :iid "));
    q->setParam(QStringLiteral("iid"), iid);
    q->execSql();
}

} // namespace CallRecords
