#include "calling/ClaimedCall.h"

#include "core/DataMod.h"
#include "platform/ProgramFolder.h"

#include <QDataStream>
#include <QIODevice>
#include <QRandomGenerator>

namespace {

constexpr quint32 RecordMark = 0x4b514331;
const QString RecordSuffix = QStringLiteral(".claimedcall");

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

// A name no other claim of any process has had, so that a record is never
// written over one still to be given back.
QString newRecordPath()
{
    return ProgramFolder::path() + ProgramFolder::programName() + QLatin1Char('-') +
           QString::number(QRandomGenerator::system()->generate64(), 16) + RecordSuffix;
}

QStringList parameterNames(qsizetype count)
{
    QStringList names;
    for (qsizetype i = 0; i < count; ++i)
        names << QStringLiteral(":v%1").arg(i);
    return names;
}

void bindInOrder(Query *q, const QVariantList &values)
{
    for (qsizetype i = 0; i < values.size(); ++i)
        q->setParam(QStringLiteral("v%1").arg(i), values.at(i));
}

} // namespace

ClaimedCall::StoredRow ClaimedCall::storedRow(const QString &table, const QVariant &iid)
{
    Query *q = DemoDM->qcx;
    q->close();
    q->setSql(QStringLiteral("select * from ") + table + QStringLiteral(" where iid= :iid "));
    q->setParam(QStringLiteral("iid"), iid);
    q->open();
    StoredRow row;
    if (!q->isEmpty()) {
        row.columns = q->fieldNames();
        for (const QString &column : std::as_const(row.columns))
            row.values << q->field(column);
    }
    q->close();
    return row;
}

std::optional<ClaimedCall> ClaimedCall::take(const CallRecords::WaitingPerson &person)
{
    ClaimedCall claim;
    claim.m_name = person.name;
    claim.m_waiting = storedRow(QStringLiteral("x_waitb"), person.iid);
    if (claim.m_waiting.columns.isEmpty())
        return std::nullopt;
    CallRecords::logCall(person.name);
    claim.m_log = storedRow(QStringLiteral("x_pdhmb"), lastInsertedId());
    CallRecords::deleteWaitingRow(person.iid);
    claim.m_record = HeldFile::create(newRecordPath(), claim.recordBytes());
    return claim;
}

std::vector<ClaimedCall> ClaimedCall::leftBehind()
{
    std::vector<ClaimedCall> claims;
    for (HeldFile &record : HeldFile::takeLeftBehind(ProgramFolder::path(), RecordSuffix)) {
        std::optional<ClaimedCall> claim = fromRecord(record.content());
        if (!claim) {
            // Not a record this program wrote: there is nobody to give back.
            try {
                record.remove();
            } catch (const AppError &) {
            }
            continue;
        }
        claim->m_record = std::move(record);
        claims.push_back(std::move(*claim));
    }
    return claims;
}

void ClaimedCall::giveBack() const
{
    // The column names are the tables' own, read from their rows.
    Query *q = DemoDM->qin;
    q->close();
    q->setSql(QStringLiteral("insert into x_waitb(") + m_waiting.columns.join(QLatin1Char(',')) +
              QStringLiteral(") select ") + parameterNames(m_waiting.columns.size()).join(QLatin1Char(',')) +
              QStringLiteral(" where not exists (select 1 from x_waitb where iid= :iid)"));
    bindInOrder(q, m_waiting.values);
    q->setParam(QStringLiteral("iid"), m_waiting.values.value(m_waiting.columns.indexOf(QStringLiteral("iid"))));
    q->execSql();
    if (m_log.columns.isEmpty())
        return;
    // Only while the log row is still this call's: its id may have gone
    // to another call once the row was deleted.
    QStringList sameRow;
    const QStringList parameters = parameterNames(m_log.columns.size());
    for (qsizetype i = 0; i < m_log.columns.size(); ++i)
        sameRow << m_log.columns.at(i) + QStringLiteral(" is ") + parameters.at(i);
    q = DemoDM->qdel;
    q->close();
    q->setSql(QStringLiteral("delete from x_pdhmb where ") + sameRow.join(QStringLiteral(" and ")));
    bindInOrder(q, m_log.values);
    q->execSql();
}

void ClaimedCall::settle() { m_record.remove(); }

QByteArray ClaimedCall::recordBytes() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << RecordMark << m_name << m_waiting.columns << m_waiting.values << m_log.columns << m_log.values;
    return bytes;
}

std::optional<ClaimedCall> ClaimedCall::fromRecord(const QByteArray &bytes)
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 mark = 0;
    ClaimedCall claim;
    in >> mark >> claim.m_name >> claim.m_waiting.columns >> claim.m_waiting.values >> claim.m_log.columns >>
        claim.m_log.values;
    const bool whole = in.status() == QDataStream::Ok && mark == RecordMark &&
                       claim.m_waiting.columns.size() == claim.m_waiting.values.size() &&
                       claim.m_waiting.columns.contains(QStringLiteral("iid")) &&
                       claim.m_log.columns.size() == claim.m_log.values.size();
    if (!whole)
        return std::nullopt;
    return claim;
}
