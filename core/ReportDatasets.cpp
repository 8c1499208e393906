/*
 * Builds master–detail report data from two whole-table reads on the data module's connection, one
 * of tb_khb and one of tb_mxb. Each cell becomes a report value, and an over-long khmc is cut to
 * TextWidths::CustomerName. Details are grouped by the text of their zdjh and attached to each
 * header that has the same zdjh.
 */
#include "core/ReportDatasets.h"

#include "core/DataMod.h"
#include "core/DatabaseErrorText.h"
#include "core/TextWidths.h"
#include "core/temp.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

QVariant reportValue(const QVariant &stored)
{
    // Nulls become an invalid QVariant. Every integer type and doubles become GeneralDecimal of
    // their double value, so 7 and 7.0 print alike. Anything else becomes its text.
    if (stored.isNull())
        return {};
    switch (stored.typeId()) {
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return stored;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return GeneralDecimal(stored.toDouble());
    default:
        return stored.toString();
    }
}

// Runs the statement on the data module's connection and hands back its
// rows. The query of the data module stays closed: a print reads thousands
// of rows inside its write transaction, which must stay short.
QList<QVariantMap> readAll(Query *query, const QString &sql)
{
    query->close();
    QSqlQuery rows(QSqlDatabase::database(TDemoDM::connectionName()));
    rows.setForwardOnly(true);
    if (!rows.exec(sql))
        throw DbError(databaseErrorText(rows.lastError()));
    const QSqlRecord record = rows.record();
    QStringList names;
    for (int column = 0; column < record.count(); ++column)
        names << record.fieldName(column);
    QList<QVariantMap> result;
    // Looked up once per read; -1 when the result has no khmc column, which skips the cut for
    // every row.
    const int customerName = names.indexOf(QStringLiteral("khmc"));
    while (rows.next()) {
        QVariantMap values;
        for (int column = 0; column < names.size(); ++column)
            values.insert(names.at(column), reportValue(rows.value(column)));
        // Laid out on every page: a name pasted by mistake must not hold the print.
        if (customerName >= 0) {
            // Only text is cut; a null khmc is an invalid QVariant and is left alone.
            QVariant &name = values[names.at(customerName)];
            if (name.typeId() == QMetaType::QString && name.toString().size() > TextWidths::CustomerName)
                name = TextWidths::cut(name.toString(), TextWidths::CustomerName);
        }
        result << values;
    }
    return result;
}

} // namespace

ReportDatasets::ReportDatasets(QueryOf masterQuery, QueryOf detailQuery, const QString &masterName,
                               const QString &detailName)
    : m_masterQuery(masterQuery), m_detailQuery(detailQuery), m_masterName(masterName), m_detailName(detailName)
{
}

ReportData ReportDatasets::read()
{
    if (!DemoDM)
        throw DbError(QStringLiteral("数据库未连接"));
    const QList<QVariantMap> headers =
        readAll(DemoDM->*m_masterQuery, QStringLiteral("select * from tb_khb order by rowid "));
    const QList<QVariantMap> details =
        readAll(DemoDM->*m_detailQuery, QStringLiteral("select * from tb_mxb order by zdjh,ixh,rowid "));

    const QString key = QStringLiteral("zdjh");
    QHash<QString, QList<QVariantMap>> detailsByKey;
    // Grouping keeps each group in read order, so the details stay sorted by ixh and then rowid. A
    // header whose zdjh matches no detail gets an empty list.
    for (const QVariantMap &detail : details)
        detailsByKey[detail.value(key).toString()] << detail;

    ReportData data{m_masterName, m_detailName, {}};
    data.rows.reserve(headers.size());
    for (const QVariantMap &header : headers)
        data.rows.append({header, detailsByKey.value(header.value(key).toString())});
    return data;
}
