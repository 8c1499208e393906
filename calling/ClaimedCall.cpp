#include "calling/ClaimedCall.h"

#include "core/DataMod.h"

namespace {

QVariant lastInsertedId()
{
    Query *q = DemoDM->qcx;
    q->close();
    q->setSql(QStringLiteral("select last_insert_rowid() as iid"));
    q->open();
    const QVariant id = q->field(QStringLiteral("iid"));
    q->close();
    return id;
}

} // namespace

std::optional<ClaimedCall> ClaimedCall::take(const CallRecords::WaitingPerson &person)
{
    Query *q = DemoDM->qcx;
    q->close();
    q->setSql(QStringLiteral("select * from x_waitb where iid= :iid "));
    q->setParam(QStringLiteral("iid"), person.iid);
    q->open();
    if (q->isEmpty()) {
        q->close();
        return std::nullopt;
    }
    ClaimedCall claim;
    claim.m_name = person.name;
    claim.m_columns = q->fieldNames();
    for (const QString &column : std::as_const(claim.m_columns))
        claim.m_values << q->field(column);
    q->close();
    CallRecords::logCall(person.name);
    claim.m_logId = lastInsertedId();
    CallRecords::deleteWaitingRow(person.iid);
    return claim;
}

void ClaimedCall::giveBack() const
{
    // The column names are the table's own, read from its row.
    Query *q = DemoDM->qin;
    q->close();
    q->setSql(QStringLiteral("insert into x_waitb(") + m_columns.join(QLatin1Char(',')) + QStringLiteral(") values(:") +
              m_columns.join(QStringLiteral(",:")) + QStringLiteral(")"));
    for (qsizetype i = 0; i < m_columns.size(); ++i)
        q->setParam(m_columns.at(i), m_values.at(i));
    q->execSql();
    q = DemoDM->qdel;
    q->close();
    q->setSql(QStringLiteral("delete from x_pdhmb where iid= :iid "));
    q->setParam(QStringLiteral("iid"), m_logId);
    q->execSql();
}
