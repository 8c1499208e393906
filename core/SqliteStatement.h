#pragma once
#include <QString>
#include <QVariant>

#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

// One value of a row as SQLite keeps it: a text's UTF-8 bytes (no
// conversion) or a blob's bytes, valid until the next step.
struct SqliteValue {
    int kind = 0; // the storage class, SQLITE_INTEGER...
    qint64 integer = 0;
    double real = 0;
    std::string_view bytes;
};

// The value as the Qt driver reads it: a null is a null text.
QVariant driverValue(const SqliteValue &value);

// One statement run straight on the SQLite handle of a named Qt SQL
// connection: reading or writing a million rows through QSqlQuery costs a
// QVariant per value. Values are bound and read as the Qt driver binds and
// reads them. Failures throw DbError with the database's own message.
class SqliteStatement {
public:
    SqliteStatement(const QString &connectionName, const QString &sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    // Parameters are numbered from 1; 0 for a name the statement lacks.
    int parameterCount() const;
    QString parameterName(int index) const;
    int parameterIndex(const QString &name) const;
    void bind(int index, const QVariant &value);
    void bindText(int index, const QString &text);
    void bindDouble(int index, double value);
    void bindInteger(int index, qint64 value);
    void bindUtf8(int index, std::string_view text);
    void bindNull(int index);

    // Steps once; true while a row is there.
    bool next();
    // Runs a statement that returns no rows, then makes it ready to run again
    // (its bindings stay).
    void execute();
    // Rows changed by the last execute().
    int changes() const;

    int columnCount() const;
    QString columnName(int column) const;
    QString declaredType(int column) const;
    qint64 integer(int column) const;
    // The text of the current row's value, valid until the next step.
    QStringView text(int column) const;
    // The kind and value at once, for reading many rows.
    SqliteValue value(int column) const;

private:
    [[noreturn]] void fail() const;
    // The database's message, in plain words first when the other program holds the file.
    QString errorText() const;

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_statement = nullptr;
};

// The SQLite handle of a Qt SQL connection; throws DbError when it is not open.
sqlite3 *sqliteHandle(const QString &connectionName);

// Puts on the disk what the connection's commits left in the write-ahead log
// without waiting for it (synchronous=NORMAL). Throws DbError when it fails.
void syncWriteAheadLog(const QString &connectionName);

// Copies what the write-ahead log holds into the file now instead of at
// the next automatic checkpoint, as far as the other program's reads allow,
// waiting for nobody.
void checkpointWriteAheadLog(const QString &connectionName);

// Copies the write-ahead log into the file and empties it: the log keeps
// every page as earlier commits wrote it, deleted rows included, until later
// commits overwrite it. Waits for the other program's reads and writes at
// most waitMs; false when a log in use longer than that kept some of its
// pages (LogEmptying tries again).
bool emptyWriteAheadLog(const QString &connectionName, int waitMs);

// Opens the connection to a file as SQLite advises for a file from
// elsewhere: functions and virtual tables named in the file's own views,
// triggers and indexes run only when they are harmless
// (PRAGMA trusted_schema=OFF), and no statement can write the file's
// structure by hand (SQLITE_DBCONFIG_DEFENSIVE). False when the connection
// is not open or refuses.
bool distrustFileSchema(const QString &connectionName);
