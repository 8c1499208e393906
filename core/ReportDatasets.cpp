#include "core/ReportDatasets.h"

#include "core/DataMod.h"
#include "core/temp.h"

#include <QHash>

namespace {

QVariant reportValue(const QVariant &stored)
{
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

QVariantMap rowValues(const Query &query, int row)
{
    QVariantMap values;
    for (const QString &field : query.fieldNames())
        values.insert(field, reportValue(query.value(row, field)));
    return values;
}

// Runs the statement on a query of the data module and hands back its rows.
QList<QVariantMap> readAll(Query *query, const QString &sql)
{
    query->close();
    query->setSql(sql);
    query->open();
    QList<QVariantMap> rows;
    rows.reserve(query->recordCount());
    for (int row = 0; row < query->recordCount(); ++row)
        rows << rowValues(*query, row);
    query->close();
    return rows;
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
    for (const QVariantMap &detail : details)
        detailsByKey[detail.value(key).toString()] << detail;

    ReportData data{m_masterName, m_detailName, {}};
    data.rows.reserve(headers.size());
    for (const QVariantMap &header : headers)
        data.rows.append({header, detailsByKey.value(header.value(key).toString())});
    return data;
}
