/*
 * Builds the spoken call sentence and runs the small database steps every call shares: logging a
 * called name into x_pdhmb, finding a waiting row by id or the first waiting row of a day, and
 * deleting a waiting row by id. Lookups go through DemoDM->qcx and firstPersonOf, and writes go
 * through qin or qup. Each step closes its query before setting new SQL, so nothing left open by
 * an earlier step carries over.
 */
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

namespace {

// Only the first result row counts. The query is closed again whether or not a row came back, so
// qcx is free for the next lookup.
std::optional<WaitingPerson> firstPersonOf(Query *q)
{
    q->open();
    std::optional<WaitingPerson> person;
    if (!q->isEmpty())
        person = WaitingPerson{q->field(QStringLiteral("iid")), q->fieldText(QStringLiteral("xm"))};
    q->close();
    return person;
}

} // namespace

std::optional<WaitingPerson> stillWaiting(const QVariant &iid)
{
    Query *q = DemoDM->qcx;
    q->close();
    q->setSql(QStringLiteral("select iid,xm from x_waitb where iid= :iid "));
    q->setParam(QStringLiteral("iid"), iid);
    return firstPersonOf(q);
}

std::optional<WaitingPerson> firstWaiting(const QVariant &day)
{
    Query *q = DemoDM->qcx;
    q->close();
    // Rows whose zt is 否, earliest sj first, with iid breaking ties between equal times. Limit 1
    // keeps only that first person.
    q->setSql(QStringLiteral("select iid,xm from x_waitb where drq= :drq and zt= :zt order by sj,iid limit 1 "));
    q->setParam(QStringLiteral("drq"), day);
    q->setParam(QStringLiteral("zt"), QStringLiteral("否"));
    return firstPersonOf(q);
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
