/*
 * Runs SQL directly on the sqlite3 handle that Qt's QSQLITE driver keeps for a named connection,
 * so values skip QSqlQuery but are still bound and read the way that driver does. Every entry
 * point first resolves the handle through sqliteHandle, so each one throws DbError while the
 * connection is closed. A SqliteStatement is prepared once and bound by index, with parameterIndex
 * turning a name into an index. It is then either stepped with next() and read column by column,
 * or run with execute(), which resets it for the next run. The free functions act on the
 * connection's write-ahead log and its schema settings, not on a statement.
 */
#include "core/SqliteStatement.h"

#include "core/DatabaseErrorText.h"
#include "core/Query.h"

#include <QSqlDatabase>
#include <QSqlDriver>

#include <sqlite3.h>

sqlite3 *sqliteHandle(const QString &connectionName)
{
    // The second argument false keeps this look-up from opening a closed connection, so a closed
    // one is reported instead.
    const QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    if (!db.isOpen())
        throw DbError(QStringLiteral("数据库未连接"));
    // The QSQLITE driver hands out its connection as a QVariant holding a sqlite3 pointer; another
    // driver or an unset handle gives a different type name and is refused.
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw DbError(QStringLiteral("数据库未连接"));
    // constData points at the stored pointer itself, so it is dereferenced once to get the handle,
    // which can still be null.
    sqlite3 *sqlite = *static_cast<sqlite3 *const *>(handle.constData());
    if (!sqlite)
        throw DbError(QStringLiteral("数据库未连接"));
    return sqlite;
}

void syncWriteAheadLog(const QString &connectionName)
{
    sqlite3 *db = sqliteHandle(connectionName);
    sqlite3_file *log = nullptr;
    // SQLITE_FCNTL_JOURNAL_POINTER writes the sqlite3_file of the main database's journal, here
    // the write-ahead log, into log; it stays null when no log file is open.
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) != SQLITE_OK)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(db)));
    // No log open: nothing waits for the disk.
    if (!log || !log->pMethods)
        return;
    // The reason for a failure is in this result code, not in the connection's last error, hence
    // sqlite3_errstr rather than sqlite3_errmsg.
    const int result = log->pMethods->xSync(log, SQLITE_SYNC_NORMAL);
    if (result != SQLITE_OK)
        throw DbError(QString::fromUtf8(sqlite3_errstr(result)));
}

// What fails here fails after the user's change was stored; the next
// checkpoint copies what this one could not.
void checkpointWriteAheadLog(const QString &connectionName)
{
    // PASSIVE copies only the frames no reader still needs and never calls the busy handler, so
    // the call returns without waiting.
    sqlite3_wal_checkpoint_v2(sqliteHandle(connectionName), "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

bool emptyWriteAheadLog(const QString &connectionName, int waitMs)
{
    sqlite3 *db = sqliteHandle(connectionName);
    int previous = 0;
    {
        SqliteStatement timeout(connectionName, QStringLiteral("PRAGMA busy_timeout"));
        timeout.next();
        previous = int(timeout.integer(0));
    }
    // While the log is emptied the other program's writes wait: not long.
    sqlite3_busy_timeout(db, waitMs);
    // TRUNCATE waits through the busy handler for other writers and readers, copies every frame
    // and cuts the log to zero bytes; it returns SQLITE_BUSY when waitMs ran out first. Example:
    // previous 5000 and waitMs 200 give at most about 200 ms of waiting here, then 5000 again for
    // the connection's other work.
    const int result = sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    // Nothing between the two timeout calls throws, so the earlier timeout is always put back,
    // whatever the checkpoint returned.
    sqlite3_busy_timeout(db, previous);
    return result == SQLITE_OK;
}

// The bytes are copied into Qt types, so the result stays valid after the statement steps on,
// unlike the SqliteValue it came from; SQLITE_NULL and any other kind fall to the default.
QVariant driverValue(const SqliteValue &value)
{
    switch (value.kind) {
    case SQLITE_INTEGER:
        return QVariant(value.integer);
    case SQLITE_FLOAT:
        return QVariant(value.real);
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(value.bytes.data(), qsizetype(value.bytes.size())));
    case SQLITE_BLOB:
        return QVariant(QByteArray(value.bytes.data(), qsizetype(value.bytes.size())));
    default:
        return QVariant(QMetaType::fromType<QString>());
    }
}

SqliteStatement::SqliteStatement(const QString &connectionName, const QString &sql)
    : m_db(sqliteHandle(connectionName))
{
    // The length is in bytes: a QString of 8 QChars passes 16. SQLite leaves m_statement null for
    // text that holds no statement, such as a comment alone, which is why the counting methods
    // check it.
    if (sqlite3_prepare16_v2(m_db, sql.utf16(), int(sql.size() * sizeof(QChar)), &m_statement, nullptr) != SQLITE_OK)
        fail();
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(m_statement); }

void SqliteStatement::fail() const { throw DbError(errorText()); }

// Reads the connection's latest extended code and message, so it has to run before anything else
// touches the connection.
QString SqliteStatement::errorText() const
{
    return databaseErrorText(sqlite3_extended_errcode(m_db), QString::fromUtf8(sqlite3_errmsg(m_db)));
}

int SqliteStatement::parameterCount() const { return m_statement ? sqlite3_bind_parameter_count(m_statement) : 0; }

QString SqliteStatement::parameterName(int index) const
{
    return QString::fromUtf8(sqlite3_bind_parameter_name(m_statement, index));
}

int SqliteStatement::parameterIndex(const QString &name) const
{
    // The name has to carry its prefix as written in the SQL, for example ":t".
    return m_statement ? sqlite3_bind_parameter_index(m_statement, name.toUtf8().constData()) : 0;
}

void SqliteStatement::bindText(int index, const QString &text)
{
    // SQLITE_TRANSIENT makes SQLite copy the text at once, so the QString may go before the
    // statement runs; the length is twice the QChar count.
    if (sqlite3_bind_text16(m_statement, index, text.utf16(), int(text.size() * sizeof(QChar)), SQLITE_TRANSIENT) !=
        SQLITE_OK)
        fail();
}

void SqliteStatement::bindDouble(int index, double value)
{
    if (sqlite3_bind_double(m_statement, index, value) != SQLITE_OK)
        fail();
}

void SqliteStatement::bindInteger(int index, qint64 value)
{
    if (sqlite3_bind_int64(m_statement, index, value) != SQLITE_OK)
        fail();
}

void SqliteStatement::bindUtf8(int index, std::string_view text)
{
    // The UTF-8 bytes are bound as they are, with no conversion; since the size is passed, the
    // view need not end in a zero byte.
    if (sqlite3_bind_text(m_statement, index, text.data(), int(text.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        fail();
}

void SqliteStatement::bindNull(int index)
{
    if (sqlite3_bind_null(m_statement, index) != SQLITE_OK)
        fail();
}

void SqliteStatement::bind(int index, const QVariant &value)
{
    // A null text is Null, as the driver binds it.
    if (value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isNull())) {
        // Both a null QVariant and a QVariant holding a null QString land here; an empty but
        // non-null QString goes on and binds as empty text.
        bindNull(index);
        return;
    }
    int rc = SQLITE_OK;
    // Only the blob case reaches the rc check below; the other cases return after a helper that
    // throws by itself. A Bool binds as 0 or 1, and any type not listed binds as its
    // QVariant::toString() text.
    switch (value.typeId()) {
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        // SQLite copies the blob, so the local QByteArray may be destroyed on leaving the case.
        rc = sqlite3_bind_blob(m_statement, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        break;
    }
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        bindInteger(index, value.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        bindDouble(index, value.toDouble());
        return;
    default:
        bindText(index, value.toString());
        return;
    }
    if (rc != SQLITE_OK)
        fail();
}

bool SqliteStatement::next()
{
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    // Any other result, such as SQLITE_BUSY, throws and the statement is left as it is.
    if (rc != SQLITE_DONE)
        fail();
    return false;
}

void SqliteStatement::execute()
{
    const int rc = sqlite3_step(m_statement);
    // A statement that returns rows is accepted too: the step reaches its first row, and the reset
    // drops it.
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
        // The message is taken before sqlite3_reset, which can set the connection's error again.
        const QString message = errorText();
        sqlite3_reset(m_statement);
        throw DbError(message);
    }
    sqlite3_reset(m_statement);
}

// sqlite3_changes counts the most recent INSERT, UPDATE or DELETE of the whole connection, so a
// statement run on the same connection in between replaces the count.
int SqliteStatement::changes() const { return sqlite3_changes(m_db); }

int SqliteStatement::columnCount() const { return m_statement ? sqlite3_column_count(m_statement) : 0; }

QString SqliteStatement::columnName(int column) const
{
    // Every double quote is dropped from the name SQLite reports; for example, a name "qty" that
    // arrives with its quotes comes back as qty.
    return QString(reinterpret_cast<const QChar *>(sqlite3_column_name16(m_statement, column)))
        .remove(QLatin1Char('"'));
}

QString SqliteStatement::declaredType(int column) const
{
    // SQLite gives no declared type for a column that is an expression; the text is then empty.
    return QString(reinterpret_cast<const QChar *>(sqlite3_column_decltype16(m_statement, column)));
}

qint64 SqliteStatement::integer(int column) const { return sqlite3_column_int64(m_statement, column); }

QStringView SqliteStatement::text(int column) const
{
    // The text is fetched before its byte count, the order SQLite needs for the count to match the
    // UTF-16 form; 6 bytes make a view of 3 QChars, pointing into SQLite's buffer.
    const auto *data = static_cast<const char16_t *>(sqlite3_column_text16(m_statement, column));
    const int bytes = sqlite3_column_bytes16(m_statement, column);
    return QStringView(data, bytes / qsizetype(sizeof(char16_t)));
}

SqliteValue SqliteStatement::value(int column) const
{
    // One look-up of the cell instead of one per call: this statement's
    // connection is used by this thread alone meanwhile.
    sqlite3_value *cell = sqlite3_column_value(m_statement, column);
    SqliteValue value;
    value.kind = sqlite3_value_type(cell);
    switch (value.kind) {
    case SQLITE_INTEGER:
        value.integer = sqlite3_value_int64(cell);
        break;
    case SQLITE_FLOAT:
        value.real = sqlite3_value_double(cell);
        break;
    case SQLITE_TEXT: {
        // A null pointer from SQLite is replaced with a literal, so the view always holds a valid
        // pointer with the reported size; fields of kinds not read stay 0 or empty.
        const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(cell));
        value.bytes = std::string_view(text ? text : "", size_t(sqlite3_value_bytes(cell)));
        break;
    }
    case SQLITE_BLOB: {
        const auto *blob = static_cast<const char *>(sqlite3_value_blob(cell));
        value.bytes = std::string_view(blob ? blob : "", size_t(sqlite3_value_bytes(cell)));
        break;
    }
    default:
        break;
    }
    return value;
}

bool distrustFileSchema(const QString &connectionName)
{
    try {
        sqlite3 *db = sqliteHandle(connectionName);
        int trusted = 1;
        int defensive = 0;
        // Each call writes the setting and reads it back into the variable, which starts at the
        // opposite value, so a call that leaves it untouched fails the check; the defensive flag
        // is set only after the trusted-schema one held.
        return sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, &trusted) == SQLITE_OK && trusted == 0 &&
               sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, &defensive) == SQLITE_OK && defensive == 1;
    } catch (const DbError &) {
        // sqliteHandle throws when the connection is not open.
        return false;
    }
}
