#include "core/SystemSchema.h"

#include "core/DatabaseErrorText.h"
#include "platform/Errors.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <utility>
#include <vector>

// Resources of a static library are registered only on request.
static void initSchemaResource() { Q_INIT_RESOURCE(systemschema); }

namespace {

using TableColumns = std::vector<std::pair<QString, QStringList>>;

QString errorOf(const QSqlQuery &query) { return databaseErrorText(query.lastError()); }

// Column names of a table in their order; empty when there is no such table.
QStringList columnsOf(const QSqlDatabase &db, const QString &table)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("select name from pragma_table_info(:t) order by cid"));
    query.bindValue(QStringLiteral(":t"), table);
    if (!query.exec())
        throw AppError(errorOf(query));
    QStringList columns;
    while (query.next())
        columns << query.value(0).toString();
    return columns;
}

// The tables the script makes, read from a database it made in memory.
TableColumns referenceTables()
{
    const QString connection = QStringLiteral("systemschema_reference");
    TableColumns tables;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(QStringLiteral(":memory:"));
        if (!db.open())
            throw AppError(db.lastError().text());
        QSqlQuery query(db);
        for (const QString &statement : SystemSchema::statements())
            if (!query.exec(statement))
                throw AppError(errorOf(query));
        if (!query.exec(QStringLiteral("select name from sqlite_master where type='table' "
                                       "and name not like 'sqlite%' order by name")))
            throw AppError(errorOf(query));
        QStringList names;
        while (query.next())
            names << query.value(0).toString();
        query.finish();
        for (const QString &name : std::as_const(names))
            tables.emplace_back(name, columnsOf(db, name));
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return tables;
}

const TableColumns &systemTables()
{
    static const TableColumns tables = referenceTables();
    return tables;
}

} // namespace

namespace SystemSchema {

QStringList statements()
{
    initSchemaResource();
    QFile file(QStringLiteral(":/core/schema.sql"));
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("The schema script is missing from the program"));
    // The script has ';' only where a statement ends.
    QString script;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (!line.trimmed().startsWith(QLatin1String("--")))
            script += line + QLatin1Char('\n');
    }
    QStringList result;
    for (const QString &piece : script.split(QLatin1Char(';'))) {
        const QString statement = piece.trimmed();
        if (!statement.isEmpty())
            result << statement;
    }
    return result;
}

void addMissingIndexes(QSqlDatabase &db)
{
    const QLatin1String create("CREATE INDEX ");
    QSqlQuery query(db);
    for (const QString &statement : statements()) {
        if (!statement.startsWith(create))
            continue;
        // An index already there costs nothing and takes no lock.
        if (!query.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS ") + statement.mid(create.size())))
            qWarning("index not made now: %s", qPrintable(query.lastError().text()));
        query.finish();
    }
}

QString missingPart(const QSqlDatabase &db)
{
    try {
        for (const auto &[table, columns] : systemTables()) {
            const QStringList present = columnsOf(db, table);
            if (present.isEmpty())
                return QStringLiteral("缺少数据表 ") + table;
            for (const QString &column : columns)
                if (!present.contains(column, Qt::CaseInsensitive))
                    return QStringLiteral("数据表 %1 缺少字段 %2").arg(table, column);
        }
    } catch (const AppError &error) {
        return error.text();
    }
    return {};
}

} // namespace SystemSchema
