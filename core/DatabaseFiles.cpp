#include "core/DatabaseFiles.h"

#include "core/PrivateTables.h"
#include "core/SystemSchema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <QUrl>

#include <functional>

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
            ok = check(db);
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
            QSqlQuery copy(db);
            // A file made by an earlier version gets the system's pages in its
            // copy, and in the live file once the copy is restored.
            copy.exec(QStringLiteral("PRAGMA page_size=%1").arg(SystemSchema::PageSize));
            copy.prepare(QStringLiteral("VACUUM INTO :target"));
            copy.bindValue(QStringLiteral(":target"), target);
            copied = copy.exec();
            copy.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return copied;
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

bool canRestoreFrom(const QString &path)
{
    return readFile(path, true, [](QSqlDatabase &db) {
        if (!pragmaSaysOk(db, QStringLiteral("PRAGMA integrity_check")) || !SystemSchema::unfitPart(db).isEmpty())
            return false;
        QSqlQuery operators(db);
        const bool someone = operators.exec(QStringLiteral("select count(*) from zgxxb")) && operators.next() &&
                             operators.value(0).toInt() > 0;
        operators.finish();
        // As the start would: the connection's own tables beside the file's.
        return someone && PrivateTables::create(db);
    });
}

bool isOpenElsewhere(const QString &path) { return QFileInfo::exists(path + QStringLiteral("-wal")); }

bool sameEntry(const QString &a, const QString &b)
{
    const QString first = QFileInfo(a).canonicalFilePath();
    return !first.isEmpty() && first == QFileInfo(b).canonicalFilePath();
}

void pauseForFileRelease() { QThread::msleep(80); }

} // namespace DatabaseFiles
