/*
 * Keeps a called person recoverable from the moment they leave the waiting list until their speech
 * is over. take reads the full waiting row, logs the call, reads back the new log row, deletes the
 * waiting row and writes both rows' values into a fresh record file. giveBack later restores those
 * rows from the stored values, and settle empties the file and then removes it. leftBehind takes
 * over the record files left in the program folder and parses each one with fromRecord, which
 * accepts two layouts checked by fits. It sorts them into claims to give back, settled files to
 * remove and unreadable files to rename aside.
 */
#include "calling/ClaimedCall.h"

#include "core/DataMod.h"
#include "core/DbValues.h"
#include "platform/ProgramFolder.h"

#include <QDataStream>
#include <QIODevice>
#include <QMetaType>
#include <QRandomGenerator>
#include <QStringList>
#include <QVariant>

#include <limits>

namespace {

// Records of earlier versions held the rows as column names and values.
constexpr quint32 ColumnsRecordMark = 0x4b514331;
// The first word of every record that recordBytes writes. fromRecord chooses the layout by this
// word and refuses any other.
constexpr quint32 RecordMark = 0x4b514332;
// Records are found in the program folder by this suffix. A record set aside gets SetAsideSuffix
// appended after it.
const QString RecordSuffix = QStringLiteral(".claimedcall");
// Never taken over again; kept for a look by whoever looks after the computer.
const QString SetAsideSuffix = QStringLiteral(".setaside");
// A record is a few hundred bytes; anything near this was not written by us.
constexpr qsizetype MaxRecordBytes = 64 * 1024;
// Far beyond any name the desk registers.
constexpr qsizetype MaxTextLength = 1000;

// Returns the id SQLite gave the row most recently inserted on this connection. It has to run
// straight after logCall, before any other insert, or it would return that other row's id.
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
    // Builds the folder path, the program name, '-', a 64-bit system random number in hex, and the
    // suffix.
    return ProgramFolder::path() + ProgramFolder::programName() + QLatin1Char('-') +
           QString::number(QRandomGenerator::system()->generate64(), 16) + RecordSuffix;
}

// A stored value as text, Null kept apart from the empty text.
QString storedText(const QVariant &value) { return value.isNull() ? QString() : value.toString(); }

// Up to MaxTextLength characters pass: a 1000-character name fits, and a 1001-character name does
// not.
bool textFits(const QString &text) { return text.size() <= MaxTextLength; }

// A day passes when it is Null, or when it parses and formats back to exactly the same text. A
// real date written in another format is refused along with garbage.
bool dayFits(const QString &day)
{
    return day.isNull() || (DbValues::toDay(day).isValid() && DbValues::day(DbValues::toDay(day)) == day);
}

// Stamps follow the same round-trip rule as days.
bool stampFits(const QString &stamp)
{
    return stamp.isNull() ||
           (DbValues::toStamp(stamp).isValid() && DbValues::stamp(DbValues::toStamp(stamp)) == stamp);
}

// Bounded, so that a damaged count never asks for a huge list.
std::optional<QStringList> readNames(QDataStream &in)
{
    quint32 count = 0;
    in >> count;
    // Both known row shapes have at most five columns, so a count above eight cannot come from a
    // real record. A count that failed to read is refused here too.
    if (in.status() != QDataStream::Ok || count > 8)
        return std::nullopt;
    QStringList names;
    // A failed string read is not checked inside this loop; fromRecord checks the stream's status
    // once at the end.
    for (quint32 i = 0; i < count; ++i) {
        QString name;
        in >> name;
        names << name;
    }
    return names;
}

// Only the kinds a stored row's values came in: a value of any other type
// is refused before it is built.
std::optional<QVariantList> readValues(QDataStream &in)
{
    quint32 count = 0;
    in >> count;
    if (in.status() != QDataStream::Ok || count > 8)
        return std::nullopt;
    QVariantList values;
    for (quint32 i = 0; i < count; ++i) {
        // Peeks at the type number a streamed QVariant begins with, then seeks back, so the value
        // is read whole only once its type is allowed.
        const qint64 start = in.device()->pos();
        quint32 type = 0;
        in >> type;
        switch (type) {
        // UnknownType is an invalid QVariant, which textOf later takes as Null text.
        case QMetaType::UnknownType:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::QString:
            break;
        default:
            return std::nullopt;
        }
        if (in.status() != QDataStream::Ok || !in.device()->seek(start))
            return std::nullopt;
        QVariant value;
        in >> value;
        values << value;
    }
    return values;
}

// The stored row's values by the table's own column names: each column
// there once, none other.
std::optional<QVariantList> valuesByColumn(const QStringList &columns, const QVariantList &values,
                                           const QStringList &expected)
{
    // Both lists must be exactly as long as expected, and each expected column must occur exactly
    // once, which leaves no room for a stray column. For example, {iid,iid,drq,sj,zt} fails at iid
    // because iid occurs twice.
    if (columns.size() != expected.size() || values.size() != expected.size())
        return std::nullopt;
    QVariantList ordered;
    for (const QString &column : expected) {
        if (columns.count(column) != 1)
            return std::nullopt;
        // Values come out in expected's order, so callers read them by fixed index, with 0 always
        // the id.
        ordered << values.at(columns.indexOf(column));
    }
    return ordered;
}

// Accepts any integer type. ULongLong is accepted only up to qint64's maximum, so a stored 2^63 is
// refused, and so is text.
std::optional<qint64> idOf(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return value.toLongLong();
    case QMetaType::ULongLong:
        if (value.toULongLong() <= quint64(std::numeric_limits<qint64>::max()))
            return value.toLongLong();
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

// An invalid QVariant gives a null QString, which is stored Null, and a string gives its text. Any
// other type is refused.
std::optional<QString> textOf(const QVariant &value)
{
    if (!value.isValid())
        return QString();
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

} // namespace

QString ClaimedCall::unwritableText()
{
    return QStringLiteral("程序文件夹无法写入，不能呼叫！请检查程序文件夹的写入权限和磁盘空间。");
}

QString ClaimedCall::setAsideText()
{
    return QStringLiteral("程序文件夹中有未完成呼叫的记录无法识别，已另存备查，没有据此改动排队名单。");
}

std::optional<ClaimedCall> ClaimedCall::take(const CallRecords::WaitingPerson &person)
{
    Query *q = DemoDM->qcx;
    q->close();
    q->setSql(QStringLiteral("select iid,xm,drq,sj,zt from x_waitb where iid= :iid "));
    q->setParam(QStringLiteral("iid"), person.iid);
    q->open();
    // The row was called or removed by another program since it was picked, so nothing is logged
    // and nothing is deleted.
    if (q->isEmpty()) {
        q->close();
        return std::nullopt;
    }
    ClaimedCall claim;
    // Every column is kept as text through storedText, so a Null column is stored as Null and a
    // give-back restores it as Null rather than as empty text.
    claim.m_waiting = {q->field(QStringLiteral("iid")).toLongLong(), storedText(q->field(QStringLiteral("xm"))),
                       storedText(q->field(QStringLiteral("drq"))), storedText(q->field(QStringLiteral("sj"))),
                       storedText(q->field(QStringLiteral("zt")))};
    q->close();
    // The call is logged under person.name as the caller passed it, not under the xm just read.
    CallRecords::logCall(person.name);
    const QVariant logId = lastInsertedId();
    q->setSql(QStringLiteral("select iid,pdhm,sj,drq from x_pdhmb where iid= :iid "));
    q->setParam(QStringLiteral("iid"), logId);
    q->open();
    // When the new log row cannot be read back, m_log stays empty and a give-back removes no log
    // row.
    if (!q->isEmpty())
        claim.m_log = LogRow{q->field(QStringLiteral("iid")).toLongLong(), storedText(q->field(QStringLiteral("pdhm"))),
                             storedText(q->field(QStringLiteral("sj"))), storedText(q->field(QStringLiteral("drq")))};
    q->close();
    CallRecords::deleteWaitingRow(person.iid);
    try {
        // The record is written last so that it holds the log row's values. Any write error
        // becomes the folder message and leaves take by that throw.
        claim.m_record = HeldFile::create(newRecordPath(), claim.recordBytes());
    } catch (const AppError &) {
        throw AppError(unwritableText());
    }
    return claim;
}

ClaimedCall::LeftBehind ClaimedCall::leftBehind()
{
    LeftBehind found;
    // Empty content marks a settled record, because settle empties a record before removing it. A
    // read error leaves both claim and settled unset, so that record is set aside.
    for (HeldFile &record : HeldFile::takeLeftBehind(ProgramFolder::path(), RecordSuffix)) {
        std::optional<ClaimedCall> claim;
        bool settled = false;
        try {
            const QByteArray bytes = record.content(MaxRecordBytes);
            settled = bytes.isEmpty();
            if (!settled)
                claim = fromRecord(bytes);
        } catch (const AppError &) {
        }
        if (claim) {
            // The claim holds on to this very file, so its settle later removes it.
            claim->m_record = std::move(record);
            found.claims.push_back(std::move(*claim));
            continue;
        }
        // Emptied once its call was heard or given back: nothing to do but remove it.
        try {
            if (settled) {
                record.remove();
            } else {
                // A record is counted as set aside before the rename, so it still counts when the
                // rename fails and the file ends up in held.
                ++found.setAside;
                record.moveTo(record.path() + SetAsideSuffix);
            }
        } catch (const AppError &) {
            found.held.push_back(std::move(record));
        }
    }
    return found;
}

bool ClaimedCall::personWaits(bool underOwnId) const
{
    Query *q = DemoDM->qcx;
    q->close();
    // IS makes a Null column match a Null value. Two registrations of one name on one day differ
    // in sj, so only the row this call took counts. With underOwnId set, the id must match as
    // well.
    q->setSql(QStringLiteral("select count(*) as n from x_waitb where xm is :xm and drq is :drq and sj is :sj "));
    if (underOwnId) {
        q->addSql(QStringLiteral("and iid= :iid "));
        q->setParam(QStringLiteral("iid"), m_waiting.iid);
    }
    q->setParam(QStringLiteral("xm"), DbValues::text(m_waiting.xm));
    q->setParam(QStringLiteral("drq"), m_waiting.drq);
    q->setParam(QStringLiteral("sj"), m_waiting.sj);
    q->open();
    const bool waits = q->field(QStringLiteral("n")).toLongLong() > 0;
    q->close();
    return waits;
}

void ClaimedCall::insertPerson(bool withOwnId) const
{
    Query *q = DemoDM->qin;
    q->close();
    // With its own id, the insert happens only when no row has that id, and execSql then reports 0
    // rows inserted. The fallback with a new id runs only when the person waits under no id at
    // all, and that branch never recurses.
    if (withOwnId) {
        q->setSql(QStringLiteral("insert into x_waitb(iid,xm,drq,sj,zt) select :iid,:xm,:drq,:sj,:zt "
                                 "where not exists (select 1 from x_waitb where iid= :own)"));
        q->setParam(QStringLiteral("iid"), m_waiting.iid);
        q->setParam(QStringLiteral("own"), m_waiting.iid);
    } else {
        q->setSql(QStringLiteral("insert into x_waitb(xm,drq,sj,zt) values(:xm,:drq,:sj,:zt)"));
    }
    q->setParam(QStringLiteral("xm"), DbValues::text(m_waiting.xm));
    q->setParam(QStringLiteral("drq"), m_waiting.drq);
    q->setParam(QStringLiteral("sj"), m_waiting.sj);
    q->setParam(QStringLiteral("zt"), DbValues::text(m_waiting.zt));
    const int inserted = q->execSql();
    // Someone else has the id now: the person comes back under a new one,
    // still in their place, which the registration time decides.
    if (withOwnId && inserted == 0 && !personWaits(false))
        insertPerson(false);
}

void ClaimedCall::giveBack() const
{
    // A second run finds the person waiting, or finds their id taken while they wait under a new
    // one, and inserts nothing.
    if (!personWaits(true))
        insertPerson(true);
    if (!m_log)
        return;
    // Only while the log row is still this call's: its id may have gone
    // to another call once the row was deleted.
    Query *q = DemoDM->qdel;
    q->close();
    // All four stored values must still match, with IS for Nulls, so a row that has since received
    // this id is left alone.
    q->setSql(QStringLiteral("delete from x_pdhmb where iid= :iid and pdhm is :pdhm and sj is :sj and drq is :drq"));
    q->setParam(QStringLiteral("iid"), m_log->iid);
    q->setParam(QStringLiteral("pdhm"), DbValues::text(m_log->pdhm));
    q->setParam(QStringLiteral("sj"), m_log->sj);
    q->setParam(QStringLiteral("drq"), m_log->drq);
    q->execSql();
}

void ClaimedCall::settle()
{
    // Emptied first: a record that then cannot be removed (the folder
    // turned read-only) gives nobody back at the next start.
    bool emptied = true;
    try {
        m_record.empty();
    } catch (const AppError &) {
        emptied = false;
    }
    // Removal is tried even when emptying failed. The error is raised only when both steps failed.
    try {
        m_record.remove();
    } catch (const AppError &) {
        if (!emptied)
            throw AppError(QStringLiteral("程序文件夹无法写入，这次呼叫未能记为完成，下次启动时可能再次排回“%1”！")
                               .arg(m_waiting.xm));
    }
}

// The layout is the mark, the five waiting values, a flag, and the four log values only when the
// flag is set. fromRecord reads them in this same order with the same stream version.
QByteArray ClaimedCall::recordBytes() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << RecordMark << m_waiting.iid << m_waiting.xm << m_waiting.drq << m_waiting.sj << m_waiting.zt
        << m_log.has_value();
    if (m_log)
        out << m_log->iid << m_log->pdhm << m_log->sj << m_log->drq;
    return bytes;
}

std::optional<ClaimedCall> ClaimedCall::fromRecord(const QByteArray &bytes)
{
    if (bytes.size() > MaxRecordBytes)
        return std::nullopt;
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 mark = 0;
    in >> mark;
    std::optional<ClaimedCall> claim;
    // Any other mark leaves claim empty, so the record is refused.
    if (mark == ColumnsRecordMark) {
        claim = fromColumnsRecord(in);
    } else if (mark == RecordMark) {
        claim.emplace();
        bool logged = false;
        in >> claim->m_waiting.iid >> claim->m_waiting.xm >> claim->m_waiting.drq >> claim->m_waiting.sj >>
            claim->m_waiting.zt >> logged;
        if (logged) {
            claim->m_log.emplace();
            in >> claim->m_log->iid >> claim->m_log->pdhm >> claim->m_log->sj >> claim->m_log->drq;
        }
    }
    // A record is refused when any read failed, when bytes remain after the last field, or when
    // the values do not pass fits.
    if (!claim || in.status() != QDataStream::Ok || !in.atEnd() || !claim->fits())
        return std::nullopt;
    return claim;
}

std::optional<ClaimedCall> ClaimedCall::fromColumnsRecord(QDataStream &in)
{
    QString name;
    in >> name;
    const auto waitingColumns = readNames(in);
    // Each part is read only when the one before it succeeded, so one failure leaves logValues
    // empty and the record is refused.
    const auto waitingValues = waitingColumns ? readValues(in) : std::nullopt;
    const auto logColumns = waitingValues ? readNames(in) : std::nullopt;
    const auto logValues = logColumns ? readValues(in) : std::nullopt;
    if (!logValues)
        return std::nullopt;
    const auto waiting = valuesByColumn(*waitingColumns, *waitingValues,
                                        {QStringLiteral("iid"), QStringLiteral("xm"), QStringLiteral("drq"),
                                         QStringLiteral("sj"), QStringLiteral("zt")});
    if (!waiting)
        return std::nullopt;
    ClaimedCall claim;
    const auto iid = idOf(waiting->at(0));
    const auto xm = textOf(waiting->at(1));
    const auto drq = textOf(waiting->at(2));
    const auto sj = textOf(waiting->at(3));
    const auto zt = textOf(waiting->at(4));
    if (!iid || !xm || !drq || !sj || !zt)
        return std::nullopt;
    claim.m_waiting = {*iid, *xm, *drq, *sj, *zt};
    // Two empty log lists mean the call had no log row.
    if (logColumns->isEmpty() && logValues->isEmpty())
        return claim;
    const auto log = valuesByColumn(*logColumns, *logValues,
                                    {QStringLiteral("iid"), QStringLiteral("pdhm"), QStringLiteral("sj"),
                                     QStringLiteral("drq")});
    if (!log)
        return std::nullopt;
    const auto logIid = idOf(log->at(0));
    const auto pdhm = textOf(log->at(1));
    const auto logSj = textOf(log->at(2));
    const auto logDrq = textOf(log->at(3));
    if (!logIid || !pdhm || !logSj || !logDrq)
        return std::nullopt;
    claim.m_log = LogRow{*logIid, *pdhm, *logSj, *logDrq};
    return claim;
}

bool ClaimedCall::fits() const
{
    // Ids must be positive, so a record holding id 0 is refused. Texts are length-bounded, and
    // days and stamps must round-trip.
    const bool waitingFits = m_waiting.iid > 0 && textFits(m_waiting.xm) && dayFits(m_waiting.drq) &&
                             stampFits(m_waiting.sj) && textFits(m_waiting.zt);
    return waitingFits &&
           (!m_log || (m_log->iid > 0 && textFits(m_log->pdhm) && stampFits(m_log->sj) && dayFits(m_log->drq)));
}
