#include "core/PrivateTables.h"

#include <QRegularExpression>
#include <QSqlField>
#include <QSqlQuery>
#include <QStringList>

namespace PrivateTables {
namespace {

const QStringList Tables = {QStringLiteral("x_djmxlsb"), QStringLiteral("tb_khb"), QStringLiteral("tb_mxb")};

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

bool create(QSqlDatabase &db)
{
    static const QRegularExpression createTable(QStringLiteral("^CREATE\\s+TABLE\\s+"),
                                                QRegularExpression::CaseInsensitiveOption);
    QSqlQuery query(db);
    for (const QString &table : Tables) {
        query.prepare(QStringLiteral("select sql from main.sqlite_master where type='table' and name= :name"));
        query.bindValue(QStringLiteral(":name"), table);
        if (!query.exec())
            return false;
        QString statement = firstValue(query).toString();
        if (!createTable.match(statement).hasMatch())
            return false;
        statement.replace(createTable, QStringLiteral("CREATE TEMP TABLE "));
        if (!run(query, QStringLiteral("DROP TABLE IF EXISTS temp.") + table) || !run(query, statement))
            return false;
    }
    return setLineSequence(db, number(db, QStringLiteral("select max(ifnull((select max(seq) from main.sqlite_sequence "
                                                         "where name in ('x_djmxlsb','x_djmxb')),0),"
                                                         "ifnull((select max(iid) from main.x_djmxb),0))")));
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
        for (const QSqlRecord &row : it.value()) {
            QStringList columns, marks;
            for (int i = 0; i < row.count(); ++i) {
                columns << row.fieldName(i);
                marks << QStringLiteral("?");
            }
            query.prepare(QStringLiteral("insert into temp.%1(%2) values(%3)")
                              .arg(it.key(), columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
            for (int i = 0; i < row.count(); ++i)
                query.addBindValue(row.value(i));
            if (!query.exec())
                return false;
            query.finish();
        }
    }
    return setLineSequence(db, kept.lineSequence);
}

} // namespace PrivateTables
