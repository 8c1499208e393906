/*
 * Creates a new SQLite database file holding the system schema and one administrator. It refuses
 * an existing path, sets page size and WAL mode, and runs the schema and the administrator insert
 * in one transaction. On any AppError it rolls back, removes the connection, deletes the file with
 * its sidecars and throws the message again.
 */
#include "db/DatabaseMaker.h"

#include "core/SystemSchema.h"
#include "platform/Errors.h"
#include "platform/PasswordHash.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <optional>

const QString DatabaseMaker::DefaultAdminPassword = QStringLiteral("1");

namespace {

QString sqlError(const QSqlError &error)
{
    // The driver's own text is preferred, with Qt's text as the fallback.
    return error.databaseText().isEmpty() ? error.text() : error.databaseText();
}

void run(QSqlQuery &query, const QString &statement)
{
    if (!query.exec(statement))
        throw AppError(QStringLiteral("%1\n%2").arg(sqlError(query.lastError()), statement));
}

void insertAdministrator(QSqlDatabase &db, const QString &password)
{
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("insert into zgxxb(py,zgxm,bz,mm,qxmc) values(:py,:zgxm,:bz,:mm,:qxmc)"));
    insert.bindValue(QStringLiteral(":py"), QString::fromLatin1(DatabaseMaker::AdminCode));
    insert.bindValue(QStringLiteral(":zgxm"), QStringLiteral("管理员"));
    insert.bindValue(QStringLiteral(":bz"), QStringLiteral("管理员"));
    insert.bindValue(QStringLiteral(":mm"), PasswordHash::hash(password));
    // The rights text "所有|" is in the '|'-terminated form the rights dialog reads and writes.
    insert.bindValue(QStringLiteral(":qxmc"), QStringLiteral("所有|"));
    if (!insert.exec())
        throw AppError(sqlError(insert.lastError()));
}

void fillDatabase(QSqlDatabase &db, const QString &adminPassword)
{
    QSqlQuery query(db);
    // Set before the first write; it stays with the file.
    run(query, QStringLiteral("PRAGMA page_size=%1").arg(SystemSchema::PageSize));
    // Both programs write the file at once; the mode is kept in the file.
    run(query, QStringLiteral("PRAGMA journal_mode=WAL"));
    query.finish();
    if (!db.transaction())
        throw AppError(sqlError(db.lastError()));
    for (const QString &statement : SystemSchema::statements())
        run(query, statement);
    insertAdministrator(db, adminPassword);
    if (!db.commit())
        throw AppError(sqlError(db.lastError()));
}

void removeDatabaseFiles(const QString &path)
{
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(path + QString::fromLatin1(suffix));
}

} // namespace

void DatabaseMaker::create(const QString &path, const QString &adminPassword)
{
    if (QFileInfo::exists(path))
        throw AppError(QStringLiteral("%1 exists already; it is not overwritten").arg(path));
    // A fresh name per call keeps this connection apart from any other the program holds.
    const QString connection = QStringLiteral("kqr_makedb_") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    std::optional<QString> failure;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        try {
            if (!db.open())
                throw AppError(QStringLiteral("%1: %2").arg(path, sqlError(db.lastError())));
            fillDatabase(db, adminPassword);
        } catch (const AppError &error) {
            // The message is kept so the connection is closed and removed before anything is
            // thrown.
            failure = error.text();
            if (db.isOpen())
                db.rollback();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    if (failure) {
        // Deleting the partial file and its -wal, -shm and -journal files lets a retry pass the
        // exists check.
        removeDatabaseFiles(path);
        throw AppError(*failure);
    }
}
