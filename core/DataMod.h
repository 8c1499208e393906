#pragma once
#include "core/PrivateTables.h"
#include "core/Query.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <type_traits>
#include <utility>

struct sqlite3;

// The data module: the one connection "democnn" and the named queries that
// every window works through.
class TDemoDM : public QObject {
    Q_OBJECT
public:
    static constexpr const char *ConnectionName = "democnn";
    static QString connectionName() { return QString::fromLatin1(ConnectionName); }
    static constexpr const char *DatabaseFileName = "kqrDemo.mdb";

    explicit TDemoDM(QObject *parent = nullptr);
    ~TDemoDM() override;

    // The database file in the program folder.
    static QString databasePath();

    // Opens the existing database file; false when it is missing, not a
    // database of this system, cannot be written or lies in a network share
    // (the caller shows refusal() and ends). A file it refuses is left as it
    // was. The connection gets its own slip lines and print tables, which
    // keep their rows when it is opened again.
    bool Connect();
    // Why the last Connect failed, as the user is told: "data error", or
    // that the file lies in a network share.
    QString refusal() const { return m_refusal; }
    static QString networkShareRefusal();
    // Connect again after the file was copied or replaced; tells the lists
    // to show the file's data again.
    bool Reconnect();
    // Closes every query and the connection.
    void Disconnect();
    bool isConnected() const;

    // How long a statement waits for the other program's write to end.
    static int busyTimeoutMs();
    // Tests shorten it; applies from the next Connect.
    static void setBusyTimeoutMs(int milliseconds);

    // The query of that component name; throws DbError for an unknown name.
    Query *query(const QString &name) const;

    // Scratch queries.
    Query *qcx, *qin, *qup, *qdel, *qsum, *qlsh;
    // Receipts and account statements.
    Query *qins, *qsrcx, *qy, *qcwhzbd, *qckhzcx, *qckmxcx;
    // Lookups.
    Query *qdckh, *qdcsp, *qdcbz, *qzy;
    // Stored slip lines of the detail query and of one summarised slip,
    // the stored headers of the summary query, the sales analysis.
    Query *qdjcx, *qdjhz, *qfx;
    // Lists.
    Query *qzg, *qwcx, *qpdcx, *qkh2, *qsp, *qfk, *qbzcx, *qzhcx, *qsplsb;
    // Announcer.
    Query *qyycx, *qyyup;
    // Customer price memory of the slip entry.
    Query *qdj;
    // Slip saving and stepping: the scratch line count, today's highest scratch number.
    Query *qhh, *qmax;
    // Report datasets over the print tables tb_khb and tb_mxb.
    Query *qkh, *qdd;
    // Filling the print tables: the scratch slip's totals, page keys, a
    // stored slip's lines, the picture of the first header row.
    Query *qsumje, *qz, *qkqr, *qsave2;
    // Statement history and statement printing: the scratch summary read by
    // the save, the page keys of a statement, the report datasets of the
    // statement print over the same print tables.
    Query *qcxbd, *qzbd, *qkhdz, *qdddz;

signals:
    // Connect has opened the file, at start or again after a backup or restore.
    void connected();
    // The open connection is about to close; the lists still hold their rows.
    void disconnecting();
    // The connection was opened again by Reconnect; every list is closed.
    void reconnected();

private:
    Query *add(const char *name);
    QHash<QString, Query *> m_queries;
    PrivateTables::Kept m_kept;
    QString m_refusal;
};

extern TDemoDM *DemoDM;

// One user action's writes as a single write transaction on democnn
// (BEGIN IMMEDIATE, since the other program may write the file at the same
// moment). Commit at the end of the action; an error that escapes before
// that rolls everything back and goes on to the error box. A transaction
// opened while another is active joins it: the outermost one commits.
class WriteTransaction {
public:
    WriteTransaction();
    ~WriteTransaction();
    WriteTransaction(const WriteTransaction &) = delete;
    WriteTransaction &operator=(const WriteTransaction &) = delete;

    void commit();
    // True while any write transaction is open on democnn.
    static bool active();

private:
    bool m_outermost = false;
    bool m_done = false;
};

// While it lives, a statement of democnn waits at most that long for the
// other program's write lock instead of busyTimeoutMs(): for work that is
// tried again later rather than keep the window waiting. Throws DbError
// when democnn is not connected.
class ShortBusyWait {
public:
    explicit ShortBusyWait(int milliseconds);
    ~ShortBusyWait();
    ShortBusyWait(const ShortBusyWait &) = delete;
    ShortBusyWait &operator=(const ShortBusyWait &) = delete;

    // True while one lives: a lock error then belongs to work that is tried again.
    static bool active();

private:
    sqlite3 *m_db;
};

// Reads of one user action that must see one state of the file, with
// writes to the connection's own temporary tables only (the print tables):
// a plain BEGIN takes no write lock, so the other program writes on
// meanwhile. A write inside it fails. Opened inside another transaction, it
// joins that one.
class ReadTransaction {
public:
    ReadTransaction();
    ~ReadTransaction();
    ReadTransaction(const ReadTransaction &) = delete;
    ReadTransaction &operator=(const ReadTransaction &) = delete;

    void commit();

private:
    bool m_own = false;
};

// True while democnn is inside any transaction: a write transaction, or
// one that writes only its own temporary tables.
bool transactionOpen();

// True while a select of democnn has given some of its rows and not all:
// it holds its view of the file, on which no write of democnn could start
// once the other program has written.
bool statementReading();

// Runs work in a transaction of the kind given, committed once work returns.
template <class Transaction, class Work>
auto committedIn(Work &&work)
{
    Transaction transaction;
    if constexpr (std::is_void_v<decltype(work())>) {
        work();
        transaction.commit();
    } else {
        auto result = work();
        transaction.commit();
        return result;
    }
}

// Runs the writes of an action in one write transaction.
template <class Writes>
auto inWriteTransaction(Writes &&writes)
{
    return committedIn<WriteTransaction>(std::forward<Writes>(writes));
}

// Runs the reads of an action on one state of the file.
template <class Reads>
auto inReadTransaction(Reads &&reads)
{
    return committedIn<ReadTransaction>(std::forward<Reads>(reads));
}

// The logged-in operator and the row last clicked, shared by all windows.
extern QString CurrentOperatorCode;
extern QString CurrentOperatorName;
extern QString CurrentOperatorRights;
extern bool LoggedIn;
extern int SelectedRowId;
extern QString SelectedOperatorCode;
extern QString SlipSaveTime;
extern QString PictureBmpFile;
extern QString PictureJpgFile;

// Restores the unit-level variables to their start values.
void resetSessionVariables();
