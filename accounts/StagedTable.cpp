#include "accounts/StagedTable.h"

#include "core/DataMod.h"
#include "core/LongWork.h"
#include "core/SqliteStatement.h"
#include "core/SystemSchema.h"

#include <QSqlDatabase>
#include <QStringList>

namespace {

// Often enough for the window to paint between them, seldom enough to cost nothing.
constexpr int RowsPerTransaction = 4096;

QString connection() { return TDemoDM::connectionName(); }

void run(const QString &sql) { SqliteStatement(connection(), sql).execute(); }

// Drops a copy; while a statement of the connection still reads, which
// forbids dropping a table, empties it instead.
void empty(const QString &staged)
{
    try {
        run(QStringLiteral("DROP TABLE IF EXISTS ") + staged);
    } catch (const DbError &) {
        run(QStringLiteral("delete from ") + staged);
    }
}

bool attached(const QString &schema)
{
    SqliteStatement list(connection(), QStringLiteral("select count(*) from pragma_database_list where name= :name"));
    list.bindText(1, schema);
    list.next();
    return list.integer(0) > 0;
}

} // namespace

StagedTable::StagedTable(const QString &table)
    : m_table(table), m_schema(table + QStringLiteral("_staging")),
      m_staged(m_schema + QLatin1Char('.') + table + QStringLiteral("_staged"))
{
    // A file put together by hand may lack what the move relies on, such as
    // ids that are never given twice: said in words, before anything is written.
    const QString unfit = SystemSchema::unfitTable(QSqlDatabase::database(connection(), false), table);
    if (!unfit.isEmpty())
        throw DbError(unfit + QStringLiteral("，数据没有写入。"));
    QString definition;
    {
        SqliteStatement create(connection(),
                               QStringLiteral("select sql from main.sqlite_master where type='table' and name= :name"));
        create.bindText(1, table);
        if (create.next())
            definition = create.text(0).toString();
    }
    // The table's own columns, types, defaults and collations: the move
    // copies the records as they are only between tables of one shape.
    const qsizetype columns = definition.indexOf(QLatin1Char('('));
    if (columns < 0)
        throw DbError(QStringLiteral("没有表 ") + table);
    // A database of its own, on disk and private to the connection: it is
    // let go of at once at the end, where dropping a million rows frees
    // page after page. One an earlier failure left behind is emptied.
    if (attached(m_schema))
        empty(m_staged);
    else
        run(QStringLiteral("ATTACH DATABASE '' AS ") + m_schema);
    run(QStringLiteral("CREATE TABLE IF NOT EXISTS ") + m_staged + QLatin1Char(' ') + definition.mid(columns));
    m_lastId = lastIdGiven();
    for (const QString &sql : {QStringLiteral("delete from %1.sqlite_sequence where name= :name"),
                               QStringLiteral("insert into %1.sqlite_sequence(name,seq) values(:name, :seq)")}) {
        SqliteStatement sequence(connection(), sql.arg(m_schema));
        sequence.bindText(1, table + QStringLiteral("_staged"));
        if (sequence.parameterCount() > 1)
            sequence.bind(2, m_lastId);
        sequence.execute();
    }
}

StagedTable::~StagedTable()
{
    try {
        try {
            run(QStringLiteral("DETACH DATABASE ") + m_schema);
        } catch (const DbError &) {
            // While a statement of the connection reads on, the database
            // stays; its rows go, and the next copy takes it over.
            empty(m_staged);
        }
    } catch (const DbError &) {
        // The connection is gone, and its databases with it.
    }
}

qint64 StagedTable::lastIdGiven() const
{
    SqliteStatement last(connection(),
                         QStringLiteral("select max(ifnull((select seq from main.sqlite_sequence where name= :name),0),"
                                        "ifnull((select max(rowid) from main.%1),0))")
                             .arg(m_table));
    last.bindText(1, m_table);
    last.next();
    return last.integer(0);
}

// A group writes only the connection's own staging database: it takes no lock on the file.
StagedTable::Batches::~Batches()
{
    if (!m_open)
        return;
    try {
        run(QStringLiteral("ROLLBACK"));
    } catch (const DbError &) {
        // SQLite may have rolled back on its own already.
    }
}

void StagedTable::Batches::beforeRow()
{
    if (m_open && m_rows % RowsPerTransaction == 0) {
        finish();
        LongWork::pulse();
    }
    if (!m_open) {
        run(QStringLiteral("BEGIN"));
        m_open = true;
    }
    ++m_rows;
}

void StagedTable::Batches::finish()
{
    if (!m_open)
        return;
    run(QStringLiteral("COMMIT"));
    m_open = false;
}

void StagedTable::moveIntoTable()
{
    if (lastIdGiven() <= m_lastId) {
        run(QStringLiteral("insert into main.%1 select * from %2").arg(m_table, m_staged));
        return;
    }
    QStringList columns;
    {
        SqliteStatement names(connection(), QStringLiteral("select name from pragma_table_info(:name, :schema) "
                                                           "where pk=0 order by cid"));
        names.bindText(1, m_table + QStringLiteral("_staged"));
        names.bindText(2, m_schema);
        while (names.next())
            columns << names.text(0).toString();
    }
    const QString list = columns.join(QLatin1Char(','));
    run(QStringLiteral("insert into main.%1(%2) select %2 from %3 order by rowid").arg(m_table, list, m_staged));
}
