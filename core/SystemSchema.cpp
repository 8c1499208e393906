/*
 * Checks whether an existing SQLite file can serve as the system's database. The schema script is
 * read from a Qt resource, split into statements and run once into an in-memory database, and the
 * shape of each of its tables is read back and kept for the program's life. The public checks read
 * the same shapes from the file's connection and compare them, returning the first difference as a
 * short text. A failure while reading is also returned as its text, so callers handle no
 * exceptions. addMissingIndexes is the only part that writes to the file.
 */
#include "core/SystemSchema.h"

#include "core/DatabaseErrorText.h"
#include "platform/Errors.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <optional>
#include <utility>
#include <vector>

// Resources of a static library are registered only on request.
static void initSchemaResource() { Q_INIT_RESOURCE(systemschema); }

namespace {

QString errorOf(const QSqlQuery &query) { return databaseErrorText(query.lastError()); }

// Binds the table name to :t and executes at once, so the caller gets a query positioned before
// its first row; a failure throws AppError with the database's text.
QSqlQuery prepared(const QSqlDatabase &db, const QString &sql, const QString &table)
{
    QSqlQuery query(db);
    query.prepare(sql);
    query.bindValue(QStringLiteral(":t"), table);
    if (!query.exec())
        throw AppError(errorOf(query));
    return query;
}

// The type affinity SQLite gives a declared column type.
QString affinityOf(const QString &declared)
{
    // The rules are tried in SQLite's order and the first match wins: "VARCHAR(20)" gives TEXT,
    // "DECIMAL(10,2)" gives NUMERIC, an empty type gives BLOB, and "FLOATING POINT" gives INTEGER
    // because "POINT" contains INT and that rule comes first.
    const QString type = declared.toUpper();
    if (type.contains(QLatin1String("INT")))
        return QStringLiteral("INTEGER");
    for (const char *text : {"CHAR", "CLOB", "TEXT"})
        if (type.contains(QLatin1String(text)))
            return QStringLiteral("TEXT");
    if (type.isEmpty() || type.contains(QLatin1String("BLOB")))
        return QStringLiteral("BLOB");
    for (const char *real : {"REAL", "FLOA", "DOUB"})
        if (type.contains(QLatin1String(real)))
            return QStringLiteral("REAL");
    return QStringLiteral("NUMERIC");
}

// A column as the comparison sees it: by affinity rather than declared type, so TEXT and VARCHAR
// count as the same.
struct ColumnShape {
    QString name;
    QString affinity;
    bool notNullWithoutDefault = false;
    bool computed = false;
};

// A table of the main database as far as the programs' statements depend on it.
struct TableShape {
    QString kind; // "table", "view"; empty when there is none of that name
    bool strict = false;
    bool withoutRowid = false;
    bool autoincrement = false;
    bool uniqueConstraint = false;
    std::vector<ColumnShape> columns;

    // Case-insensitive, as SQLite treats column names; the pointer points into columns and lasts
    // as long as this shape does.
    const ColumnShape *column(const QString &name) const
    {
        for (const ColumnShape &c : columns)
            if (c.name.compare(name, Qt::CaseInsensitive) == 0)
                return &c;
        return nullptr;
    }
};

TableShape shapeOf(const QSqlDatabase &db, const QString &table)
{
    static const QRegularExpression autoincrement(QStringLiteral("\\bAUTOINCREMENT\\b"),
                                                  QRegularExpression::CaseInsensitiveOption);
    TableShape shape;
    // The name is matched case-insensitively; when it matches neither a table nor a view, the
    // shape is returned with an empty kind and nothing else is read.
    QSqlQuery query = prepared(db, QStringLiteral("select type, sql from main.sqlite_master "
                                                  "where type in ('table','view') and lower(name)=lower(:t)"),
                               table);
    if (!query.next())
        return shape;
    shape.kind = query.value(0).toString();
    // The keyword is looked for as a whole word in the stored CREATE statement.
    shape.autoincrement = autoincrement.match(query.value(1).toString()).hasMatch();
    // strict and wr (WITHOUT ROWID) come back as 0 or 1; when no row comes back, both stay false.
    query = prepared(db, QStringLiteral("select strict, wr from pragma_table_list(:t) where schema='main'"), table);
    if (query.next()) {
        shape.strict = query.value(0).toInt() != 0;
        shape.withoutRowid = query.value(1).toInt() != 0;
    }
    // table_xinfo, unlike table_info, also lists hidden columns, and a nonzero hidden value marks
    // a generated column of an ordinary table.
    query = prepared(db,
                     QStringLiteral("select name, type, \"notnull\", dflt_value is null, pk, hidden "
                                    "from pragma_table_xinfo(:t,'main') order by cid"),
                     table);
    while (query.next()) {
        ColumnShape column;
        column.name = query.value(0).toString();
        column.affinity = affinityOf(query.value(1).toString());
        column.computed = query.value(5).toInt() != 0;
        // A computed column and the row id are never written by an insert.
        column.notNullWithoutDefault = query.value(2).toInt() != 0 && query.value(3).toInt() != 0 &&
                                       query.value(4).toInt() == 0 && !column.computed;
        shape.columns.push_back(column);
    }
    // Counts unique indexes that the primary key did not make, so a UNIQUE constraint and a CREATE
    // UNIQUE INDEX both count.
    query = prepared(db,
                     QStringLiteral("select count(*) from pragma_index_list(:t,'main') "
                                    "where \"unique\" and origin<>'pk'"),
                     table);
    shape.uniqueConstraint = query.next() && query.value(0).toInt() > 0;
    return shape;
}

using SystemTables = std::vector<std::pair<QString, TableShape>>;

// The tables the script makes, read from a database it made in memory;
// those each connection makes for itself are left out.
SystemTables referenceTables()
{
    // A connection name of its own keeps this reference database apart from the application's
    // connections.
    const QString connection = QStringLiteral("systemschema_reference");
    SystemTables tables;
    {
        // db and query live in this block so both are destroyed before removeDatabase, which needs
        // the connection unused.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(QStringLiteral(":memory:"));
        if (!db.open())
            throw AppError(db.lastError().text());
        QSqlQuery query(db);
        for (const QString &statement : SystemSchema::statements())
            if (!query.exec(statement))
                throw AppError(errorOf(query));
        // Names starting with sqlite, such as the sqlite_sequence table that AUTOINCREMENT
        // creates, are skipped; ordering by name fixes the order in which later checks report.
        if (!query.exec(QStringLiteral("select name from sqlite_master where type='table' "
                                       "and name not like 'sqlite%' order by name")))
            throw AppError(errorOf(query));
        QStringList names;
        while (query.next())
            names << query.value(0).toString();
        // The select is finished before shapeOf runs further queries on the same connection.
        query.finish();
        for (const QString &name : std::as_const(names))
            if (!SystemSchema::connectionTables().contains(name))
                tables.emplace_back(name, shapeOf(db, name));
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return tables;
}

const SystemTables &systemTables()
{
    // Built on the first call and shared afterwards; C++ makes that build happen once even across
    // threads, and a build that throws is tried again at the next call.
    static const SystemTables tables = referenceTables();
    return tables;
}

// What the table lacks of the columns the programs name.
QString missingColumn(const QString &table, const TableShape &wanted, const TableShape &found)
{
    // Columns are checked in the script's order and only the first missing one is named; extra
    // columns in the file are allowed here.
    for (const ColumnShape &column : wanted.columns)
        if (!found.column(column.name))
            return QStringLiteral("数据表 %1 缺少字段 %2").arg(table, column.name);
    return {};
}

// Why the programs could not work with the table found in place of the one wanted.
QString unfitness(const QString &table, const TableShape &wanted, const TableShape &found)
{
    // The checks run in this order and the first that applies is the answer, so a missing table is
    // never also reported as missing columns.
    if (found.kind.isEmpty())
        return QStringLiteral("缺少数据表 ") + table;
    if (found.kind != QLatin1String("table"))
        return QStringLiteral("%1 是视图，不是数据表").arg(table);
    if (found.strict)
        return QStringLiteral("数据表 %1 是 STRICT 表").arg(table);
    if (found.withoutRowid)
        return QStringLiteral("数据表 %1 没有行号（WITHOUT ROWID）").arg(table);
    if (wanted.autoincrement && !found.autoincrement)
        return QStringLiteral("数据表 %1 的编号不是自动编号（AUTOINCREMENT）").arg(table);
    if (const QString missing = missingColumn(table, wanted, found); !missing.isEmpty())
        return missing;
    // Walks the file's columns, not the script's. An extra column of the file is not compared by
    // affinity, but it still fails when it is NOT NULL without a default, since the programs'
    // inserts leave it out. Example: a file column note TEXT NOT NULL with no default is reported
    // even though the script has no such column.
    for (const ColumnShape &column : found.columns) {
        const ColumnShape *own = wanted.column(column.name);
        if (own && column.affinity != own->affinity)
            return QStringLiteral("数据表 %1 的字段 %2 类型不对").arg(table, column.name);
        if (own && column.computed)
            return QStringLiteral("数据表 %1 的字段 %2 是计算字段").arg(table, column.name);
        if (column.notNullWithoutDefault)
            return QStringLiteral("数据表 %1 的字段 %2 不能为空又没有默认值").arg(table, column.name);
    }
    // A unique index counts against the file only when the script's own table has none.
    if (found.uniqueConstraint && !wanted.uniqueConstraint)
        return QStringLiteral("数据表 %1 有唯一约束").arg(table);
    return {};
}

// The first text check gives for a system table, or the error reading the file gave.
template <class Check>
QString firstFault(const QSqlDatabase &db, Check check)
{
    // systemTables() sits inside the try, so a failure to build the reference also becomes the
    // returned text; tables are checked in name order.
    try {
        for (const auto &[table, wanted] : systemTables())
            if (const QString fault = check(table, wanted, shapeOf(db, table)); !fault.isEmpty())
                return fault;
    } catch (const AppError &error) {
        return error.text();
    }
    return {};
}

// The first value the statement gives; none when it gives no row (a name
// may be empty).
std::optional<QString> firstValue(const QSqlDatabase &db, const QString &sql, const QString &table = {})
{
    // Binds :t only when a table is given, so statements without that parameter can run too; a
    // NULL value reads as empty text, which is why a missing row is told apart with nullopt.
    QSqlQuery query(db);
    query.prepare(sql);
    if (!table.isEmpty())
        query.bindValue(QStringLiteral(":t"), table);
    if (!query.exec())
        throw AppError(errorOf(query));
    if (!query.next())
        return std::nullopt;
    return query.value(0).toString();
}

// The words of an SQL text outside its quotes and comments.
QStringList bareWords(const QString &sql)
{
    QStringList words;
    QString word;
    const auto endWord = [&] {
        if (!word.isEmpty())
            words << word;
        word.clear();
    };
    // Scans one character at a time; i becomes -1 when a quote, a bracket or a block comment never
    // closes, or a line comment has no newline, which ends the scan with the rest ignored.
    for (qsizetype i = 0; i >= 0 && i < sql.size();) {
        const QChar c = sql.at(i);
        const QStringView rest = QStringView(sql).mid(i);
        if (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$')) {
            word += c;
            ++i;
            continue;
        }
        endWord();
        // A quote skips ahead to the next matching quote, and a '[' to the next ']'. Doubled
        // quotes still work out: in 'it''s' the first skip stops at the first quote of the pair,
        // the second quote opens a new run up to the final one, so no word s is taken.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
            const qsizetype close = sql.indexOf(c == QLatin1Char('[') ? QLatin1Char(']') : c, i + 1);
            i = close < 0 ? close : close + 1;
        } else if (rest.startsWith(QLatin1String("--"))) {
            // i lands on the newline itself, and the next round steps over it as a plain
            // character.
            i = sql.indexOf(QLatin1Char('\n'), i);
        } else if (rest.startsWith(QLatin1String("/*"))) {
            const qsizetype close = sql.indexOf(QLatin1String("*/"), i + 2);
            i = close < 0 ? close : close + 2;
        } else {
            ++i;
        }
    }
    // Keeps a word that runs to the end of the text.
    endWord();
    return words;
}

// A default the file states as a plain value, not as an expression that
// runs at every insert leaving the column out.
bool plainDefault(const QString &defaultValue)
{
    // Accepts a signed decimal or exponent number, a hexadecimal integer, a single- or
    // double-quoted string with doubled quotes inside, a blob literal x'..', or one bare word such
    // as NULL. Anything else, such as (1+1) or a function call, counts as computed. An empty text
    // is a column without a default.
    static const QRegularExpression plain(
        QStringLiteral("^(?:[+-]?(?:\\d+(?:\\.\\d*)?|\\.\\d+)(?:[eE][+-]?\\d+)?|0[xX][0-9a-fA-F]+|"
                       "'(?:[^']|'')*'|\"(?:[^\"]|\"\")*\"|[xX]'[0-9a-fA-F]*'|[A-Za-z_]\\w*)$"));
    return defaultValue.isEmpty() || plain.match(defaultValue).hasMatch();
}

// What of one system table would run on a write to it.
QString behaviourOf(const QSqlDatabase &db, const QString &table)
{
    // A name that matches no table reads as an empty definition, which has no words.
    const QString definition =
        firstValue(db, QStringLiteral("select sql from main.sqlite_master where type='table' and lower(name)=lower(:t)"),
                   table)
            .value_or(QString());
    // Only CHECK as a bare word counts, so CHECK inside a string default or a quoted name does
    // not.
    if (bareWords(definition).contains(QLatin1String("CHECK"), Qt::CaseInsensitive))
        return QStringLiteral("数据表 %1 有 CHECK 约束").arg(table);
    QSqlQuery columns = prepared(
        db, QStringLiteral("select name, dflt_value, hidden from pragma_table_xinfo(:t,'main') order by cid"), table);
    while (columns.next()) {
        // hidden is checked before the default, so a generated column is reported as computed.
        if (columns.value(2).toInt() != 0)
            return QStringLiteral("数据表 %1 的字段 %2 是计算字段").arg(table, columns.value(0).toString());
        if (!plainDefault(columns.value(1).toString()))
            return QStringLiteral("数据表 %1 的字段 %2 的默认值是计算的").arg(table, columns.value(0).toString());
    }
    return {};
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
    // Lines that start with -- after any spaces are dropped whole, so a ';' in such a comment
    // splits nothing; a comment after code on the same line stays in.
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (!line.trimmed().startsWith(QLatin1String("--")))
            script += line + QLatin1Char('\n');
    }
    QStringList result;
    // Empty pieces, such as the text after the last ';', are dropped.
    for (const QString &piece : script.split(QLatin1Char(';'))) {
        const QString statement = piece.trimmed();
        if (!statement.isEmpty())
            result << statement;
    }
    return result;
}

const QStringList &connectionTables()
{
    // referenceTables compares these names case-sensitively through QStringList::contains.
    static const QStringList tables{QStringLiteral("x_djmxlsb"), QStringLiteral("tb_khb"), QStringLiteral("tb_mxb")};
    return tables;
}

QString tableDefinition(const QString &table)
{
    // Matches only CREATE TABLE followed directly by a plain word name and '('; the script is read
    // again on each call.
    static const QRegularExpression create(QStringLiteral("^CREATE\\s+TABLE\\s+(\\w+)\\s*\\("),
                                           QRegularExpression::CaseInsensitiveOption);
    for (const QString &statement : statements()) {
        const QRegularExpressionMatch match = create.match(statement);
        if (match.hasMatch() && match.captured(1).compare(table, Qt::CaseInsensitive) == 0)
            return statement;
    }
    return {};
}

void addMissingIndexes(QSqlDatabase &db)
{
    // The prefix is case-sensitive and must be followed by one space, so CREATE UNIQUE INDEX
    // statements do not match.
    const QLatin1String create("CREATE INDEX ");
    QSqlQuery query(db);
    // Example: "CREATE INDEX ix ON t(a)" runs as "CREATE INDEX IF NOT EXISTS ix ON t(a)".
    for (const QString &statement : statements()) {
        if (!statement.startsWith(create))
            continue;
        // An index already there costs nothing and takes no lock.
        if (!query.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS ") + statement.mid(create.size())))
            qWarning("index not made now: %s", qPrintable(query.lastError().text()));
        // Each statement is finished before the next, so the query holds nothing between them; a
        // failure only warns, and the remaining indexes are still tried.
        query.finish();
    }
}

QString missingPart(const QSqlDatabase &db)
{
    // Looks only at presence: a missing table or, for a table that is there, its first missing
    // column; kinds, types and constraints are left to unfitPart.
    return firstFault(db, [](const QString &table, const TableShape &wanted, const TableShape &found) {
        return found.kind.isEmpty() ? QStringLiteral("缺少数据表 ") + table : missingColumn(table, wanted, found);
    });
}

QString unfitPart(const QSqlDatabase &db) { return firstFault(db, unfitness); }

QString unfitTable(const QSqlDatabase &db, const QString &table)
{
    try {
        // A name that is not among the system's tables, including those each connection makes for
        // itself, gives empty text.
        for (const auto &[name, wanted] : systemTables())
            if (name.compare(table, Qt::CaseInsensitive) == 0)
                return unfitness(name, wanted, shapeOf(db, name));
    } catch (const AppError &error) {
        return error.text();
    }
    return {};
}

QString behaviourPart(const QSqlDatabase &db)
{
    try {
        // Triggers are looked for in the whole main schema, on any table or view, not only on the
        // system's tables.
        if (const auto trigger = firstValue(db, QStringLiteral("select name from main.sqlite_master "
                                                                "where type='trigger'")))
            return QStringLiteral("触发器 ") + *trigger;
        // A virtual table has no pages of its own: its module's code holds the rows.
        if (const auto virtualTable = firstValue(db, QStringLiteral("select name from main.sqlite_master "
                                                                     "where type='table' and rootpage=0")))
            return QStringLiteral("虚拟表 ") + *virtualTable;
        // Every index is written by a backup's copy, whatever table it is on.
        if (const auto index = firstValue(
                db, QStringLiteral("select i.name from main.sqlite_master t, pragma_index_list(t.name,'main') i "
                                   "where t.type='table' and (i.partial or exists (select 1 from "
                                   "pragma_index_xinfo(i.name,'main') x where x.cid=-2))")))
            return QStringLiteral("索引 %1 不只是字段的索引").arg(*index);
        // The system's tables are examined one by one, in name order, only after the checks over
        // the whole file found nothing.
        for (const auto &[table, wanted] : systemTables())
            if (const QString behaviour = behaviourOf(db, table); !behaviour.isEmpty())
                return behaviour;
    } catch (const AppError &error) {
        // A failure to read the file or to build the reference becomes the returned text.
        return error.text();
    }
    return {};
}

} // namespace SystemSchema
