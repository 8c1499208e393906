#include "core/PrivateTables.h"

#include "core/SystemSchema.h"

#include <QRegularExpression>
#include <QSqlField>
#include <QSqlQuery>
#include <QStringList>

#include <algorithm>

namespace PrivateTables {
namespace {

const QStringList &Tables = SystemSchema::connectionTables();

bool run(QSqlQuery &query, const QString &statement)
{
    const bool ok = query.exec(statement);
    query.finish();
    return ok;
}

// Reads to the end, so that the statement is done, not left half run.
QVariant firstValue(QSqlQuery &query)
{
    QVariant value;
    if (query.next())
        value = query.value(0);
    while (query.next()) {
    }
    query.finish();
    return value;
}

// The first column of the first row; 0 when there is none or it fails.
qint64 number(QSqlDatabase &db, const QString &statement)
{
    QSqlQuery query(db);
    return query.exec(statement) ? firstValue(query).toLongLong() : 0;
}

// The columns of a temporary table, in their order.
QStringList columnsOf(QSqlDatabase &db, const QString &table)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("select name from pragma_table_info(:table,'temp') order by cid"));
    query.bindValue(QStringLiteral(":table"), table);
    QStringList columns;
    if (query.exec())
        while (query.next())
            columns << query.value(0).toString();
    return columns;
}

bool setLineSequence(QSqlDatabase &db, qint64 sequence)
{
    if (sequence <= 0)
        return true;
    QSqlQuery query(db);
    // The row exists once a line was inserted; a new table has none yet.
    const QString statements[] = {
        QStringLiteral("delete from temp.sqlite_sequence where name='x_djmxlsb' and seq< :seq"),
        QStringLiteral("insert into temp.sqlite_sequence(name,seq) select 'x_djmxlsb', :seq where not exists "
                       "(select 1 from temp.sqlite_sequence where name='x_djmxlsb')"),
    };
    for (const QString &statement : statements) {
        query.prepare(statement);
        query.bindValue(QStringLiteral(":seq"), sequence);
        if (!query.exec())
            return false;
        query.finish();
    }
    return true;
}

} // namespace

// A restored file may hold another shape, a view or nothing under these names.
bool create(QSqlDatabase &db)
{
    static const QRegularExpression createTable(QStringLiteral("^CREATE\\s+TABLE\\s+"),
                                                QRegularExpression::CaseInsensitiveOption);
    QSqlQuery query(db);
    for (const QString &table : Tables) {
        QString statement = SystemSchema::tableDefinition(table);
        statement.replace(createTable, QStringLiteral("CREATE TEMP TABLE "));
        if (!run(query, QStringLiteral("DROP TABLE IF EXISTS temp.") + table) || !run(query, statement))
            return false;
    }
    // Each read alone, so that a file without a sequence (no AUTOINCREMENT
    // table at all) still numbers after its stored lines.
    return setLineSequence(db, std::max(number(db, QStringLiteral("select max(seq) from main.sqlite_sequence "
                                                                  "where name in ('x_djmxlsb','x_djmxb')")),
                                        number(db, QStringLiteral("select max(iid) from main.x_djmxb"))));
}

Kept keep(QSqlDatabase &db)
{
    Kept kept;
    QSqlQuery query(db);
    for (const QString &table : Tables) {
        if (!query.exec(QStringLiteral("select * from temp.") + table))
            continue;
        QList<QSqlRecord> &rows = kept.rows[table];
        while (query.next())
            rows << query.record();
        query.finish();
    }
    kept.lineSequence = number(db, QStringLiteral("select seq from temp.sqlite_sequence where name='x_djmxlsb'"));
    return kept;
}

bool putBack(QSqlDatabase &db, const Kept &kept)
{
    QSqlQuery query(db);
    for (auto it = kept.rows.cbegin(); it != kept.rows.cend(); ++it) {
        if (it.value().isEmpty())
            continue;
        const QStringList present = columnsOf(db, it.key());
        QList<int> fields;
        QStringList columns, marks;
        const QSqlRecord &shape = it.value().constFirst();
        for (int i = 0; i < shape.count(); ++i) {
            if (!present.contains(shape.fieldName(i), Qt::CaseInsensitive))
                continue;
            fields << i;
            columns << shape.fieldName(i);
            marks << QStringLiteral("?");
        }
        if (fields.isEmpty())
            continue;
        query.prepare(QStringLiteral("insert into temp.%1(%2) values(%3)")
                          .arg(it.key(), columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
        for (const QSqlRecord &row : it.value()) {
            for (int mark = 0; mark < fields.size(); ++mark)
                query.bindValue(mark, row.value(fields.at(mark)));
            if (!query.exec())
                return false;
        }
        query.finish();
    }
    return setLineSequence(db, kept.lineSequence);
}

} // namespace PrivateTables
