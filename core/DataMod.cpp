#include "core/DataMod.h"

#include "core/DatabaseErrorText.h"
#include "core/LogEmptying.h"
#include "core/SqliteStatement.h"
#include "core/SystemSchema.h"
#include "platform/FileSystemKind.h"
#include "platform/ProgramFolder.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

TDemoDM *DemoDM = nullptr;

QString CurrentOperatorCode;
QString CurrentOperatorName;
QString CurrentOperatorRights = QStringLiteral("所有|");
bool LoggedIn = false;
int SelectedRowId = 0;
QString SelectedOperatorCode;
QString SlipSaveTime;
QString PictureBmpFile;
QString PictureJpgFile;

void resetSessionVariables()
{
    CurrentOperatorCode.clear();
    CurrentOperatorName.clear();
    CurrentOperatorRights = QStringLiteral("所有|");
    LoggedIn = false;
    SelectedRowId = 0;
    SelectedOperatorCode.clear();
    SlipSaveTime.clear();
    PictureBmpFile.clear();
    PictureJpgFile.clear();
}

namespace {
// Both programs write the same file at once; a writer waits this long for the other.
int busyTimeout = 10000;

bool run(QSqlQuery &query, const QString &statement)
{
    const bool ok = query.exec(statement);
    query.finish();
    return ok;
}

// A write lock the other program holds just now is no refusal of writes.
bool waitedForTheOtherProgram(const QSqlQuery &query) { return heldByAnotherProgram(query.lastError()); }

// True unless the file refuses writes (read-only file or medium). The
// header's user version is written with its own value, a write like any
// other, and rolled back, so the file stays as it was.
bool acceptsWrites(QSqlDatabase &db)
{
    QSqlQuery probe(db);
    if (!run(probe, QStringLiteral("BEGIN IMMEDIATE")))
        return waitedForTheOtherProgram(probe);
    bool ok = probe.exec(QStringLiteral("PRAGMA user_version")) && probe.next();
    const int version = ok ? probe.value(0).toInt() : 0;
    probe.finish();
    ok = ok && run(probe, QStringLiteral("PRAGMA user_version=%1").arg(version));
    const bool writable = ok || waitedForTheOtherProgram(probe);
    run(probe, QStringLiteral("ROLLBACK"));
    return writable;
}
} // namespace

int TDemoDM::busyTimeoutMs() { return busyTimeout; }

void TDemoDM::setBusyTimeoutMs(int milliseconds) { busyTimeout = milliseconds; }

TDemoDM::TDemoDM(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DemoDM"));
    qcx = add("qcx");
    qin = add("qin");
    qup = add("qup");
    qdel = add("qdel");
    qsum = add("qsum");
    qlsh = add("qlsh");
    qdckh = add("qdckh");
    qdcsp = add("qdcsp");
    qdcbz = add("qdcbz");
    qzy = add("qzy");
    qdjcx = add("qdjcx");
    qdjhz = add("qdjhz");
    qfx = add("qfx");
    qzg = add("qzg");
    qwcx = add("qwcx");
    qpdcx = add("qpdcx");
    qkh2 = add("qkh2");
    qins = add("qins");
    qsrcx = add("qsrcx");
    qy = add("qy");
    qcwhzbd = add("qcwhzbd");
    qckhzcx = add("qckhzcx");
    qckmxcx = add("qckmxcx");
    qsp = add("qsp");
    qfk = add("qfk");
    qbzcx = add("qbzcx");
    qzhcx = add("qzhcx");
    qsplsb = add("qsplsb");
    qyycx = add("qyycx");
    qyyup = add("qyyup");
    qdj = add("qdj");
    qhh = add("qhh");
    qmax = add("qmax");
    qkh = add("qkh");
    qdd = add("qdd");
    qsumje = add("qsumje");
    qz = add("qz");
    qkqr = add("qkqr");
    qsave2 = add("qsave2");
    qcxbd = add("qcxbd");
    qzbd = add("qzbd");
    qkhdz = add("qkhdz");
    qdddz = add("qdddz");
    if (!DemoDM)
        DemoDM = this;
}

TDemoDM::~TDemoDM()
{
    Disconnect();
    for (Query *q : std::as_const(m_queries))
        delete q;
    m_queries.clear();
    if (QSqlDatabase::contains(connectionName()))
        QSqlDatabase::removeDatabase(connectionName());
    if (DemoDM == this)
        DemoDM = nullptr;
}

Query *TDemoDM::add(const char *name)
{
    auto *q = new Query(connectionName(), QString::fromLatin1(name));
    m_queries.insert(q->objectName(), q);
    return q;
}

Query *TDemoDM::query(const QString &name) const
{
    Query *q = m_queries.value(name);
    if (!q)
        throw DbError(QStringLiteral("没有查询 ") + name);
    return q;
}

QString TDemoDM::databasePath() { return ProgramFolder::path() + QString::fromLatin1(DatabaseFileName); }

QString TDemoDM::networkShareRefusal()
{
    return QStringLiteral("数据库文件在网络共享文件夹中，不能多台电脑同时使用……");
}

bool TDemoDM::Connect()
{
    Disconnect();
    m_refusal = QStringLiteral("data error");
    const QString path = databasePath();
    // Never create the file: a missing database is an error, not an empty one.
    if (!QFileInfo(path).isFile())
        return false;
    // The write-ahead log needs memory shared by the programs on one
    // computer; over a network two computers could damage the file.
    if (FileSystemKind::onNetworkShare(path)) {
        m_refusal = networkShareRefusal();
        return false;
    }
    const QString name = connectionName();
    QSqlDatabase db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                                   : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeout));
    // The file may come from elsewhere (a hand copy of a program folder).
    if (!db.open() || !distrustFileSchema(name)) {
        db.close();
        return false;
    }
    QSqlQuery setup(db);
    // Everything is checked by reading before the journal mode is set, the
    // first step that writes: a file that is refused stays byte for byte.
    const bool ok = run(setup, QStringLiteral("PRAGMA busy_timeout=%1").arg(busyTimeout)) &&
                    SystemSchema::missingPart(db).isEmpty() && acceptsWrites(db) &&
                    run(setup, QStringLiteral("PRAGMA journal_mode=WAL")) && PrivateTables::create(db) &&
                    PrivateTables::putBack(db, m_kept);
    if (!ok) {
        db.close();
        return false;
    }
    SystemSchema::addMissingIndexes(db);
    m_kept = {};
    m_refusal.clear();
    // A program killed before its log was emptied left deleted rows there.
    LogEmptying::of(*this).requestAtConnect();
    emit connected();
    return true;
}

bool TDemoDM::Reconnect()
{
    if (!Connect())
        return false;
    emit reconnected();
    return true;
}

void TDemoDM::Disconnect()
{
    const bool open = isConnected();
    if (open)
        emit disconnecting();
    for (Query *q : std::as_const(m_queries))
        q->close();
    if (open) {
        // Deleted rows are gone from the file before the program lets go of it.
        if (auto *emptying = findChild<LogEmptying *>(QString(), Qt::FindDirectChildrenOnly))
            emptying->finish();
        QSqlDatabase db = QSqlDatabase::database(connectionName(), false);
        // The slip being edited and the last print outlive a backup or restore.
        m_kept = PrivateTables::keep(db);
        db.close();
    }
}

bool TDemoDM::isConnected() const
{
    const QString name = connectionName();
    return QSqlDatabase::contains(name) && QSqlDatabase::database(name, false).isOpen();
}

namespace {
int transactionDepth = 0;
int shortWaitDepth = 0;

void runControlStatement(const QString &statement)
{
    QSqlDatabase db = QSqlDatabase::database(TDemoDM::connectionName(), false);
    if (!db.isOpen())
        throw DbError(QStringLiteral("数据库未连接"));
    QSqlQuery query(db);
    if (!query.exec(statement))
        throw DbError(databaseErrorText(query.lastError()));
}
} // namespace

WriteTransaction::WriteTransaction()
{
    if (transactionDepth == 0) {
        runControlStatement(QStringLiteral("BEGIN IMMEDIATE"));
        m_outermost = true;
    }
    ++transactionDepth;
}

WriteTransaction::~WriteTransaction()
{
    if (m_done)
        return;
    --transactionDepth;
    if (m_outermost) {
        try {
            runControlStatement(QStringLiteral("ROLLBACK"));
        } catch (const DbError &) {
            // SQLite may already have rolled back on its own; nothing is left to undo.
        }
    }
}

void WriteTransaction::commit()
{
    if (m_done)
        return;
    if (m_outermost)
        runControlStatement(QStringLiteral("COMMIT"));
    m_done = true;
    --transactionDepth;
}

bool WriteTransaction::active() { return transactionDepth > 0; }

ShortBusyWait::ShortBusyWait(int milliseconds) : m_db(sqliteHandle(TDemoDM::connectionName()))
{
    sqlite3_busy_timeout(m_db, milliseconds);
    ++shortWaitDepth;
}

ShortBusyWait::~ShortBusyWait()
{
    --shortWaitDepth;
    sqlite3_busy_timeout(m_db, busyTimeout);
}

bool ShortBusyWait::active() { return shortWaitDepth > 0; }

ReadTransaction::ReadTransaction()
{
    if (transactionOpen())
        return;
    runControlStatement(QStringLiteral("BEGIN"));
    m_own = true;
}

ReadTransaction::~ReadTransaction()
{
    if (!m_own)
        return;
    try {
        runControlStatement(QStringLiteral("ROLLBACK"));
    } catch (const DbError &) {
        // SQLite may already have rolled back on its own; nothing is left to undo.
    }
}

void ReadTransaction::commit()
{
    if (!m_own)
        return;
    runControlStatement(QStringLiteral("COMMIT"));
    m_own = false;
}

bool transactionOpen()
{
    if (WriteTransaction::active())
        return true;
    try {
        return sqlite3_get_autocommit(sqliteHandle(TDemoDM::connectionName())) == 0;
    } catch (const DbError &) {
        return false;
    }
}

bool statementReading()
{
    try {
        sqlite3 *db = sqliteHandle(TDemoDM::connectionName());
        for (sqlite3_stmt *statement = sqlite3_next_stmt(db, nullptr); statement;
             statement = sqlite3_next_stmt(db, statement))
            if (sqlite3_stmt_busy(statement) && sqlite3_stmt_readonly(statement))
                return true;
    } catch (const DbError &) {
    }
    return false;
}
