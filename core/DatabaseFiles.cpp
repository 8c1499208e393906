#include "core/DatabaseFiles.h"

#include "core/PrivateTables.h"
#include "core/SqliteStatement.h"
#include "core/SystemSchema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUrl>

#include <functional>

#include <sqlite3.h>

namespace {

// Runs check on a connection of its own to the file, opened read-only;
// false when the file does not open. Immutable also leaves the folder alone
// (no -shm beside a backup on a read-only medium), but only suits a file no
// other program is writing.
bool readFile(const QString &path, bool immutable, const std::function<bool(QSqlDatabase &)> &check)
{
    static int readers = 0;
    const QString connection = QStringLiteral("databasecheck%1").arg(++readers);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        const QString absolute = QFileInfo(path).absoluteFilePath();
        if (immutable) {
            db.setDatabaseName(QUrl::fromLocalFile(absolute).toString(QUrl::FullyEncoded) +
                               QStringLiteral("?immutable=1"));
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
        } else {
            db.setDatabaseName(absolute);
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=10000"));
        }
        if (QFileInfo(path).isFile() && db.open()) {
            ok = distrustFileSchema(connection) && check(db);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return ok;
}

// The first row of a check pragma is "ok" when nothing is wrong.
bool pragmaSaysOk(QSqlDatabase &db, const QString &pragma)
{
    QSqlQuery check(db);
    const bool ok = check.exec(pragma) && check.next() && check.value(0).toString() == QLatin1String("ok");
    check.finish();
    return ok;
}

bool passesQuickCheck(const QString &path, bool immutable)
{
    return readFile(path, immutable, [](QSqlDatabase &db) { return pragmaSaysOk(db, QStringLiteral("PRAGMA quick_check")); });
}

// Writes what db holds to target through the database, so the copy holds
// the committed content only, at the system's page size.
QSqlError vacuumInto(QSqlDatabase &db, const QString &target)
{
    QSqlQuery copy(db);
    // A file made by an earlier version gets the system's pages in its
    // copy, and in the live file once the copy is restored.
    copy.exec(QStringLiteral("PRAGMA page_size=%1").arg(SystemSchema::PageSize));
    copy.prepare(QStringLiteral("VACUUM INTO :target"));
    copy.bindValue(QStringLiteral(":target"), target);
    copy.exec();
    const QSqlError error = copy.lastError();
    copy.finish();
    return error;
}

bool copyThroughDatabase(const QString &source, const QString &target)
{
    static int snapshots = 0;
    const QString connection = QStringLiteral("snapshot%1").arg(++snapshots);
    bool copied = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(source);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        if (db.open()) {
            copied = distrustFileSchema(connection) && !vacuumInto(db, target).isValid();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return copied;
}

// The disk refused a write: no fault of the file being read.
bool diskFailed(const QSqlError &error)
{
    const int code = error.nativeErrorCode().toInt() & 0xff;
    return code == SQLITE_FULL || code == SQLITE_IOERR || code == SQLITE_CANTOPEN;
}

// Everything the programs' start needs of a file, and nothing that would
// run on their writes.
bool fitForRestore(QSqlDatabase &db)
{
    if (!pragmaSaysOk(db, QStringLiteral("PRAGMA integrity_check")) || !SystemSchema::unfitPart(db).isEmpty() ||
        !SystemSchema::behaviourPart(db).isEmpty())
        return false;
    QSqlQuery operators(db);
    const bool someone = operators.exec(QStringLiteral("select count(*) from zgxxb")) && operators.next() &&
                         operators.value(0).toInt() > 0;
    operators.finish();
    // As the start would: the connection's own tables beside the file's.
    return someone && PrivateTables::create(db);
}

// A byte copy of the file at from, which the copy's owner may write.
bool copyFile(const QString &from, const QString &to)
{
    return QFile::copy(from, to) && QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace

namespace DatabaseFiles {

CopyResult snapshot(const QString &source, const QString &target)
{
    if (!QFileInfo(source).isFile())
        return CopyResult::Failed;
    const QString partial = target + QStringLiteral(".part");
    QFile::remove(partial);
    const bool sound = copyThroughDatabase(source, partial) && passesQuickCheck(partial, true);
    if (sound && (!QFileInfo::exists(target) || QFile::remove(target)) && QFile::rename(partial, target))
        return CopyResult::Copied;
    QFile::remove(partial);
    return passesQuickCheck(source, false) ? CopyResult::Failed : CopyResult::SourceDamaged;
}

bool replaceWithCopy(const QString &from, const QString &target)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    QSaveFile copy(target);
    // Unbuffered, so that a write the disk cuts short fails here and not
    // silently at commit.
    if (!copy.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    constexpr qint64 ChunkSize = 1 << 20;
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(ChunkSize);
        if (chunk.isEmpty() && source.error() != QFileDevice::NoError) {
            copy.cancelWriting();
            break;
        }
        if (copy.write(chunk) != chunk.size()) {
            copy.cancelWriting();
            break;
        }
    }
    return copy.commit();
}

RestoreCopy::RestoreCopy(const QString &chosen)
{
    const QString copy = m_folder.filePath(QStringLiteral("chosen.mdb"));
    const QString ready = m_folder.filePath(QStringLiteral("ready.mdb"));
    if (!m_folder.isValid() || !copyWithLogs(chosen, copy))
        return;
    m_state = recover(copy, ready);
    if (m_state == State::Fit && !passesQuickCheck(ready, true))
        m_state = State::Unfit;
    if (m_state == State::Fit)
        m_ready = ready;
}

bool RestoreCopy::copyWithLogs(const QString &chosen, const QString &copy)
{
    if (!QFileInfo(chosen).isFile())
        return false;
    // The log files go with the file, as the database finds them beside it;
    // the shared memory file is made again from the log.
    for (const char *suffix : {"-wal", "-journal"}) {
        const QString companion = chosen + QLatin1String(suffix);
        if (QFileInfo(companion).isFile() && !copyFile(companion, copy + QLatin1String(suffix)))
            return false;
    }
    return copyFile(chosen, copy);
}

RestoreCopy::State RestoreCopy::recover(const QString &copy, const QString &ready)
{
    static int restores = 0;
    const QString connection = QStringLiteral("restorecopy%1").arg(++restores);
    State state = State::Unfit;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(copy);
        // Read-write, on the copy only: the database takes in the committed
        // transactions of the log and rolls back the unfinished one of a
        // hot journal.
        if (db.open() && distrustFileSchema(connection)) {
            QSqlQuery(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"), db).finish();
            if (fitForRestore(db)) {
                const QSqlError error = vacuumInto(db, ready);
                if (!error.isValid())
                    state = State::Fit;
                else if (diskFailed(error))
                    state = State::Failed;
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return state;
}

bool RestoreCopy::replace(const QString &target) const
{
    return m_state == State::Fit && replaceWithCopy(m_ready, target);
}

bool canRestoreFrom(const QString &path) { return RestoreCopy(path).state() == RestoreCopy::State::Fit; }

bool isOpenElsewhere(const QString &path) { return QFileInfo::exists(path + QStringLiteral("-wal")); }

bool sameEntry(const QString &a, const QString &b)
{
    const QString first = QFileInfo(a).canonicalFilePath();
    return !first.isEmpty() && first == QFileInfo(b).canonicalFilePath();
}

void pauseForFileRelease() { QThread::msleep(80); }

} // namespace DatabaseFiles
