#include "core/DatabaseFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <QUrl>

namespace DatabaseFiles {

bool snapshot(const QString &source, const QString &target)
{
    if (!QFileInfo(source).isFile())
        return false;
    const QString partial = target + QStringLiteral(".part");
    QFile::remove(partial);
    static int snapshots = 0;
    const QString connection = QStringLiteral("snapshot%1").arg(++snapshots);
    bool copied = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(source);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        if (db.open()) {
            QSqlQuery copy(db);
            copy.prepare(QStringLiteral("VACUUM INTO :target"));
            copy.bindValue(QStringLiteral(":target"), partial);
            copied = copy.exec();
            copy.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    if (copied && (!QFileInfo::exists(target) || QFile::remove(target)) && QFile::rename(partial, target))
        return true;
    QFile::remove(partial);
    return false;
}

bool replaceWithCopy(const QString &from, const QString &target)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    QSaveFile copy(target);
    if (!copy.open(QIODevice::WriteOnly))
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

bool isSystemDatabase(const QString &path)
{
    static int checks = 0;
    const QString connection = QStringLiteral("databasecheck%1").arg(++checks);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        // Immutable: nothing is written next to the file, so a backup on a
        // read-only medium can be checked too.
        db.setDatabaseName(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded) +
                           QStringLiteral("?immutable=1"));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
        if (db.open()) {
            QSqlQuery check(db);
            ok = check.exec(QStringLiteral("select count(*) from x_yyb")) &&
                 check.exec(QStringLiteral("select count(*) from x_waitb")) &&
                 check.exec(QStringLiteral("select count(*) from zgxxb"));
            check.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return ok;
}

bool isOpenElsewhere(const QString &path) { return QFileInfo::exists(path + QStringLiteral("-wal")); }

bool sameEntry(const QString &a, const QString &b)
{
    const QString first = QFileInfo(a).canonicalFilePath();
    return !first.isEmpty() && first == QFileInfo(b).canonicalFilePath();
}

void pauseForFileRelease() { QThread::msleep(80); }

} // namespace DatabaseFiles
