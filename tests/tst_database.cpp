/*
 * Tests the demo database layer end to end: the schema a new file gets, how TDemoDM connects to a
 * file, refuses it or adds indexes it lacks, how Query holds, walks and sorts result rows, write
 * transactions, password hashing, mount-table checks for network shares, and the command-line
 * tools. Most tests build a fresh database through TestDataModule, then drive the queries reached
 * through db.dm() or run raw SQL through db.exec and db.scalar. The Catalogue array is the single
 * expected schema: one data row per table checks column order, and the sorted name list checks
 * that no other table exists. Tests that touch files snapshot the bytes and the folder listing
 * first and compare them afterwards, so anything written beside the database shows up.
 * Process-wide settings changed for a test (fast hashing, the file-system probe, the busy timeout)
 * are put back by a scope guard or before the next check, so a failing check cannot leave them
 * changed.
 */
#include "accounts/PreparedStatement.h"
#include "core/DataMod.h"
#include "core/DatabaseErrorText.h"
#include "db/DatabaseMaker.h"
#include "platform/FileSystemKind.h"
#include "platform/PasswordHash.h"
#include "platform/ProgramFolder.h"
#include "support/ReadOnlyFile.h"
#include "support/TempProgramFolder.h"
#include "support/TestDatabase.h"
#include "support/Waiting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlField>
#include <QtTest>

namespace {

// One table of the catalogue: its columns in order, "name" or "name TYPE".
// An unmarked column is TEXT, or untyped in the print tables.
struct CatalogueTable {
    // Table name as SQLite stores it; it also names the data row of the column test and, once
    // sorted, forms the expected table list.
    const char *name;
    // Comma-separated columns in declaration order; expectedColumns splits on commas and trims
    // each item, so spaces after the commas do not matter.
    const char *columns;
};

// Shared by x_djmxlsb and x_djmxb, so both tables declare the same columns in the same order;
// copiedSlipLinesKeepTheirIds copies rows between them with insert ... select *, which matches
// columns by position only.
const char *const SlipLineColumns = "iid INTEGER, djh, khmc, khzjh, khdh, khdz, drq DATE, jsr, spmc, spzjh, xhgg, dw, "
                                    "dj REAL, sl REAL, je REAL, bz, ywy, zkhje REAL, zhdj REAL, sgdh, skfs, zbh, sj, zdjh";
// Shared by x_cwhzb and x_cwhzb_bak, so the column test holds both tables to one column list.
const char *const StatementSummaryColumns = "iid INTEGER, khbh, khmc, lxr, lxdh, czhm, ksrq DATE, jsrq DATE, "
                                            "sqje REAL, bqxsje REAL, bqfkje REAL, bqjyje REAL, dzrq DATE, zdr, zdjh, bzsm";

// The whole expected schema. everyCatalogueTableHasItsColumnsInOrder turns each entry into a data
// row, and noTableBeyondTheCatalogue sorts the names, so entry order here does not matter, but a
// table in the file that is missing here fails that test. The two cwmx tables differ: x_cwmxb has
// pxdrq, which x_cwmxb_bak lacks.
const CatalogueTable Catalogue[] = {
    {"x_yyb", "iid INTEGER, nr, bz, drq DATE"},
    {"x_waitb", "iid INTEGER, xm, drq DATE, sj DATETIME, zt"},
    {"x_pdhmb", "iid INTEGER, pdhm, sj DATETIME, drq DATE"},
    {"zgxxb", "iid INTEGER, py, zgxm, bz, mm, qxmc"},
    {"x_djmxlsb", SlipLineColumns},
    {"x_djmxb", SlipLineColumns},
    {"x_djhzb", "iid INTEGER, djh, khmc, khzjh, khdh, khdz, drq DATE, jsr, zsl REAL, zje REAL, ywy, zkhje REAL, skfs, "
                "sgdh, bzsm, ssje REAL, zlje REAL, zbh"},
    {"x_khmcb", "iid INTEGER, khmc, khdh, khdz, pyzjh"},
    {"x_spmcb", "iid INTEGER, spmc, xhgg, dw, dj REAL, pyzjh"},
    {"x_khdjb", "khmc, spmc, xhgg, xsdj REAL"},
    {"x_skfsb", "iid INTEGER, skfs"},
    {"x_bzsmb", "iid INTEGER, bzsm, pyzjh"},
    {"x_zbhb", "iid INTEGER, zbh"},
    {"x_zyb", "iid INTEGER, zymc"},
    {"x_hkb", "iid INTEGER, zddh, sddh, qkdh, zy, hkje REAL, djrq DATE, czy, lxdh, khmc, bz"},
    {"x_cwmxb", "iid INTEGER, khbh, khmc, drq DATE, strdrq, djh, spmc, xhgg, dw, sl REAL, dj REAL, je REAL, "
                "yfkje REAL, qkje REAL, bzsm, ksrq DATE, jsrq DATE, pxdrq DATE, zdjh"},
    {"x_cwmxb_bak", "iid INTEGER, khbh, khmc, drq DATE, strdrq, djh, spmc, xhgg, dw, sl REAL, dj REAL, je REAL, "
                    "yfkje REAL, qkje REAL, bzsm, ksrq DATE, jsrq DATE, zdjh"},
    {"x_cwhzb", StatementSummaryColumns},
    {"x_cwhzb_bak", StatementSummaryColumns},
    {"tb_khb", "ddbh, khbh, khmc, khdh, khdz, pyzjh, lxr, lxdh, ywy, ddsl, ddje, drq, czy, bzsm, htbh, ddzt, zdjh, "
               "jedx, gsmc, gsdh, gsdz, jsr, djh, zje, zsl, sgdh, zkhje, skje, zlje, skfs, zjs INTEGER, zbh, tp BLOB"},
    {"tb_mxb", "strdrq, ddbh, khbh, khmc, spmc, xhgg, dw, ddsl, dj, ddje, drq, bzsm, zdjh, ixh INTEGER, yfkje, qkje, "
               "djh, khzjh, khdh, khdz, jsr, spzjh, sl, je, jedx, bz, zkhje, skfs, zhdj"},
};

// Print tables are the ones named with the tb_ prefix; their unmarked columns are expected to be
// untyped rather than TEXT.
bool isPrintTable(const QString &table) { return table.startsWith(QLatin1String("tb_")); }

// "name TYPE" for every column, the default type filled in.
QStringList expectedColumns(const CatalogueTable &table)
{
    QStringList columns;
    // Example for tb_khb: the item " zjs INTEGER" trims to "zjs INTEGER" and is kept, while "
    // khmc" becomes "khmc " with an empty type. In x_khmcb the same "khmc" becomes "khmc TEXT".
    for (const QString &item : QString::fromLatin1(table.columns).split(QLatin1Char(','))) {
        const QString column = item.trimmed();
        // A space left after trimming means the entry already names its type. The trailing space
        // given to untyped columns matches the test's name + ' ' + type when SQLite reports an
        // empty declared type.
        if (column.contains(QLatin1Char(' ')))
            columns << column;
        else
            columns << (isPrintTable(QString::fromLatin1(table.name)) ? column + QLatin1Char(' ')
                                                                        : column + QLatin1String(" TEXT"));
    }
    return columns;
}

// Runs one statement on its own connection to a file; false when it fails.
bool execOnFile(const QString &path, const QString &sql)
{
    // Stays false if the file cannot be opened or the statement fails. The caller only learns
    // whether it worked, not the error.
    bool ok = false;
    {
        // A fixed connection name, so two calls cannot overlap. The handle lives in the inner
        // block so it is gone before removeDatabase, which Qt otherwise reports as a connection
        // still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("rawfile"));
        db.setDatabaseName(path);
        // For a path that does not exist, the SQLite driver creates the file on open; this is how
        // the foreign case gets a new SQLite file.
        ok = db.open() && QSqlQuery(db).exec(sql);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("rawfile"));
    return ok;
}

// The file's bytes; empty for a missing file or a folder.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // A missing path and a folder both give an empty array, the same as an empty file. For those
    // kinds the before/after byte comparison passes trivially, and the refusal test relies on
    // QFile::exists and the folder listing instead.
    return QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// KQR_BINARY_DIR is a build-time string macro joined to the literal at compile time, so the tool
// is taken from the build tree rather than found on PATH.
QString makedbToolPath() { return QStringLiteral(KQR_BINARY_DIR "/db/kqr_makedb"); }

// The rows a query keeps must read back exactly as the Qt driver reads them:
// names, field types, and every cell's kind, nullness and value. Opens
// select on q first.
void openAndCompareWithDriver(Query &q, const QString &select)
{
    // Query is opened first, so its rows are held before the plain driver runs the same statement
    // on the same named connection and reads the same data.
    q.setSql(select);
    q.open();
    // The plain Qt driver on TDemoDM's own connection gives the reference values that the kept
    // rows must equal.
    QSqlQuery driver(QSqlDatabase::database(TDemoDM::connectionName()));
    // A failed QVERIFY or QCOMPARE here returns only from this helper, so callers check
    // QTest::currentTestFailed afterwards.
    QVERIFY(driver.exec(select));
    const QSqlRecord record = driver.record();
    // The column count must match, then each column's name in order and its QMetaType, looked up
    // by name.
    QCOMPARE(q.fieldNames().size(), record.count());
    for (int c = 0; c < record.count(); ++c) {
        QCOMPARE(q.fieldNames().at(c), record.fieldName(c));
        QCOMPARE(q.fieldType(record.fieldName(c)), record.field(c).metaType());
    }
    int row = 0;
    // Walks every driver row and checks the kept value at the same row index. metaType is compared
    // separately because QVariant equality can treat an int 3 and a double 3.0 as equal.
    while (driver.next()) {
        for (int c = 0; c < record.count(); ++c) {
            const QVariant kept = q.value(row, record.fieldName(c));
            const QVariant read = driver.value(c);
            // A difference in type, nullness or value fails with the row index, the column name
            // and both values as text.
            if (kept.metaType() != read.metaType() || kept.isNull() != read.isNull() || kept != read)
                QFAIL(qPrintable(QStringLiteral("row %1, %2: kept %3, read %4")
                                     .arg(row)
                                     .arg(record.fieldName(c))
                                     .arg(kept.toString(), read.toString())));
        }
        ++row;
    }
    // The row counter must equal Query's count, so Query may hold neither fewer nor more rows than
    // the driver stepped through.
    QCOMPARE(q.recordCount(), row);
}

int runningThreads()
{
    // Each thread of the process has one folder under /proc/self/task on Linux, so this is the
    // live thread count. failingStepLeavesTheRowsHeldBefore compares it before and after a failed
    // read.
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

} // namespace

// Each private slot is a QtTest test, and each *_data slot supplies rows for the slot of the same
// name without the suffix. QtTest runs them in declaration order after initTestCase.
class TestDatabase : public QObject {
    Q_OBJECT
private slots:
    // Switches password hashing to its fast setting for the whole run, so hashing during the tests
    // stays quick. passwordHashesAreSaltedAndFullCostOutsideTests turns it off only around one
    // hash.
    void initTestCase() { PasswordHash::setFastForTests(true); }

    void everyCatalogueTableHasItsColumnsInOrder_data()
    {
        // One row per catalogue table, named after the table, pairing it with its expected "name
        // TYPE" list.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("columns");
        for (const CatalogueTable &table : Catalogue)
            QTest::newRow(table.name) << QString::fromLatin1(table.name) << expectedColumns(table);
    }

    void everyCatalogueTableHasItsColumnsInOrder()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, columns);
        TestDataModule db;
        Query *info = db.dm()->qcx;
        info->setSql(QStringLiteral("select name, type from pragma_table_info(:t) order by cid"));
        info->setParam(QStringLiteral("t"), table);
        info->open();
        QStringList actual;
        // Joins name and declared type with one space, matching expectedColumns, so an untyped
        // column reads as "name ".
        for (; !info->eof(); info->next())
            actual << info->fieldText(QStringLiteral("name")) + QLatin1Char(' ') + info->fieldText(QStringLiteral("type"));
        QCOMPARE(actual, columns);
    }

    void noTableBeyondTheCatalogue()
    {
        TestDataModule db;
        QStringList expected;
        for (const CatalogueTable &table : Catalogue)
            expected << QString::fromLatin1(table.name);
        expected.sort();
        // Reads only sqlite_master, the file's main schema, and skips names beginning with sqlite,
        // such as SQLite's own sqlite_sequence. The subquery's order by makes group_concat list
        // the names sorted, matching expected after its sort.
        const QString actual = db.scalar(QStringLiteral(
            "select group_concat(name, ',') from (select name from sqlite_master where type='table' "
            "and name not like 'sqlite%' order by name)")).toString();
        QCOMPARE(actual, expected.join(QLatin1Char(',')));
    }

    void busyErrorsAreSaidPlainly_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("shown");
        // Rows pair a native error code, as the string QSqlError carries, with the text
        // databaseErrorText must give. The busy, locked table and busy extended code rows get the
        // busy line above the database text; code 1 and no code get the database text alone.
        const QString busy = QStringLiteral("数据库正被另一个程序使用，请稍后再试。\n");
        QTest::newRow("busy") << "5" << busy + "database is locked";
        QTest::newRow("locked table") << "6" << busy + "database is locked";
        QTest::newRow("busy, extended code") << "517" << busy + "database is locked";
        QTest::newRow("other error") << "1" << "database is locked";
        QTest::newRow("no code") << "" << "database is locked";
    }

    void busyErrorsAreSaidPlainly()
    {
        QFETCH(QString, code);
        QFETCH(QString, shown);
        // The database text is the same in every row, so only the native code decides whether the
        // busy line is added. The driver text, "Unable to execute statement", must not appear in
        // the result at all.
        const QSqlError error(QStringLiteral("Unable to execute statement"), QStringLiteral("database is locked"),
                              QSqlError::StatementError, code);
        QCOMPARE(databaseErrorText(error), shown);
    }

    // Statements run on the SQLite handle itself say it the same way.
    void busyNativeStatementIsSaidPlainly()
    {
        TestDataModule db;
        // Lowers the busy timeout on TDemoDM's connection to 50 ms, so the blocked insert below
        // does not wait long before failing.
        QSqlQuery(QSqlDatabase::database(TDemoDM::connectionName()))
            .exec(QStringLiteral("PRAGMA busy_timeout=50"));
        // Takes the write lock at once; db.exec returns the changed-row count, which is 0 for
        // BEGIN.
        QCOMPARE(db.exec(QStringLiteral("BEGIN IMMEDIATE")), 0);
        // Stays empty if no DbError is thrown, and an empty string splits into one line, so the
        // size check below fails in that case.
        QString shown;
        try {
            PreparedStatement insert(QStringLiteral("insert into x_yyb (nr, bz, drq) values (:nr, 'N', '2026-12-13')"));
            insert.bind(QStringLiteral("nr"), QStringLiteral("请张三取药"));
            insert.exec();
        } catch (const DbError &error) {
            shown = error.text();
        }
        // Released before the checks, so a failing QCOMPARE, which returns from the slot, cannot
        // leave the write lock held.
        db.exec(QStringLiteral("ROLLBACK"));
        // Exactly two lines are expected: the busy text, then SQLite's own message, which for this
        // case contains "locked".
        const QStringList lines = shown.split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.first(), BusyText);
        QVERIFY2(lines.last().contains(QStringLiteral("locked")), qPrintable(shown));
    }

    void connectWorksOnTheMadeFileInWalMode()
    {
        TestDataModule db;
        QVERIFY(db.dm()->isConnected());
        Query *q = db.dm()->qcx;
        q->setSql(QStringLiteral("pragma journal_mode"));
        q->open();
        QCOMPARE(q->field(QStringLiteral("journal_mode")).toString(), QStringLiteral("wal"));
        // Counting an empty table proves the catalogue table exists and that the new file holds no
        // rows in it.
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from x_yyb")).toInt(), 0);
    }

    // A file made before the analysis indexes existed gets them when a
    // program opens it; while the other program holds the file it opens all
    // the same and makes them at a later start.
    void connectAddsTheIndexesAFileLacks()
    {
        TestDataModule db;
        // Counts only the two named indexes, so other indexes in the file do not affect the
        // result.
        const QString indexes = QStringLiteral(
            "select count(*) from sqlite_master where type='index' and name in ('x_djmxb_khmc_drq','x_djmxb_spmc_xhgg_drq')");
        QCOMPARE(db.scalar(indexes).toInt(), 2);
        // Dropping both gives the state of a file made before these indexes existed. db.exec
        // returns 0 changed rows for DDL.
        QCOMPARE(db.exec(QStringLiteral("drop index x_djmxb_khmc_drq")), 0);
        QCOMPARE(db.exec(QStringLiteral("drop index x_djmxb_spmc_xhgg_drq")), 0);
        QCOMPARE(db.scalar(indexes).toInt(), 0);

        // Shortens the wait for the lock so Reconnect does not sit through the full timeout while
        // the write lock below is held. The scope guard restores 10000 ms whenever the slot
        // returns, early failures included.
        TDemoDM::setBusyTimeoutMs(100);
        const auto timeoutBack = qScopeGuard([] { TDemoDM::setBusyTimeoutMs(10000); });
        // Holds the write lock through db.exec, standing for the other program. The ROLLBACK after
        // Reconnect must still succeed, so that connection outlives Reconnect.
        QCOMPARE(db.exec(QStringLiteral("BEGIN IMMEDIATE")), 0);
        // Reconnect must succeed although it cannot create the indexes while the lock is held; the
        // count stays 0 just below.
        QVERIFY(db.dm()->Reconnect());
        QCOMPARE(db.exec(QStringLiteral("ROLLBACK")), 0);
        QCOMPARE(db.scalar(indexes).toInt(), 0);

        // With the lock gone, connecting again creates both indexes.
        QVERIFY(db.dm()->Reconnect());
        QCOMPARE(db.scalar(indexes).toInt(), 2);
    }

    // What is refused is left byte for byte as it was, and nothing is
    // written beside it.
    void connectRefusesWhatIsNotOurDatabase_data()
    {
        // Kinds of content at the database path that Connect must refuse; the test below prepares
        // each kind.
        QTest::addColumn<QString>("kind");
        QTest::newRow("missing file") << "missing";
        QTest::newRow("not a database") << "garbage";
        QTest::newRow("empty file") << "empty";
        QTest::newRow("SQLite file without our tables") << "foreign";
        QTest::newRow("a folder of that name") << "folder";
        QTest::newRow("read-only file") << "read-only";
    }

    void connectRefusesWhatIsNotOurDatabase()
    {
        QFETCH(QString, kind);
        // Any file Connect left beside the database would show in this folder's listing, which is
        // compared before and after.
        TempProgramFolder folder;
        const QString path = TDemoDM::databasePath();
        QFile file(path);
        // Garbage is 200 copies of a 32-byte sentence, 6400 bytes of non-database content; empty
        // leaves a zero-length file.
        if (kind == QLatin1String("garbage") || kind == QLatin1String("empty")) {
            QVERIFY(file.open(QIODevice::WriteOnly));
            if (kind == QLatin1String("garbage"))
                file.write(QByteArray("these bytes are not a database; ").repeated(200));
            file.close();
        } else if (kind == QLatin1String("foreign")) {
            // Makes a valid SQLite file holding only a table named other and none of the
            // catalogue's tables.
            QVERIFY(execOnFile(path, QStringLiteral("create table other(a)")));
        } else if (kind == QLatin1String("folder")) {
            // A folder at the database's path; fileBytes gives an empty array for it both before
            // and after.
            QVERIFY(QDir().mkdir(path));
        } else if (kind == QLatin1String("read-only")) {
            // A complete, valid database that is refused only because the file cannot be written.
            createTestDatabase(path);
            // Not in WAL mode, so that nothing beside the file is needed to read it.
            QVERIFY(execOnFile(path, QStringLiteral("pragma journal_mode=delete")));
        }
        // Snapshots are taken after preparing, so only changes made by Connect or Disconnect
        // count.
        const QByteArray before = fileBytes(path);
        const QStringList entries = QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

        TDemoDM dm;
        {
            // Makes the file read-only for the read-only kind only, and only for the Connect call
            // in this block; other kinds pass an empty path.
            const ReadOnlyFile readOnly(kind == QLatin1String("read-only") ? path : QString());
            QVERIFY(!dm.Connect());
        }
        QVERIFY(!dm.isConnected());
        // Disconnect on a data module that never connected is called too, and must write nothing
        // either.
        dm.Disconnect();
        // For a missing file the bytes compare equal trivially, both empty, so whether the file
        // exists is checked on its own.
        if (kind == QLatin1String("missing"))
            QVERIFY2(!QFile::exists(path), "Connect must not create the database file");
        QCOMPARE(fileBytes(path), before);
        QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), entries);
    }

    void makerSetsUpTheAdministrator()
    {
        TestDataModule db;
        Query *q = db.dm()->qzg;
        q->setSql(QStringLiteral("select * from zgxxb order by iid"));
        q->open();
        // The maker must leave exactly one row in zgxxb; its fields are compared as text.
        QCOMPARE(q->recordCount(), 1);
        QCOMPARE(q->fieldText(QStringLiteral("py")), QStringLiteral("861"));
        QCOMPARE(q->fieldText(QStringLiteral("zgxm")), QStringLiteral("管理员"));
        QCOMPARE(q->fieldText(QStringLiteral("bz")), QStringLiteral("管理员"));
        QCOMPARE(q->fieldText(QStringLiteral("qxmc")), QStringLiteral("所有|"));
        // The stored value must be an argon2id hash string, not the default password itself, and
        // it must accept "1" and reject "2".
        const QString stored = q->fieldText(QStringLiteral("mm"));
        QVERIFY(stored != DatabaseMaker::DefaultAdminPassword);
        QVERIFY(stored.startsWith(QLatin1String("$argon2id$")));
        QVERIFY(PasswordHash::verify(stored, QStringLiteral("1")));
        QVERIFY(!PasswordHash::verify(stored, QStringLiteral("2")));
    }

    void makerRefusesToOverwrite()
    {
        TempProgramFolder folder;
        // The file already exists with known content. The maker must throw AppError instead of
        // replacing it, and the eight bytes must read back unchanged.
        const QString path = folder.file(QStringLiteral("kqrDemo.mdb"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("precious");
        file.close();
        QVERIFY_THROWS_EXCEPTION(AppError, createTestDatabase(path));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("precious"));
    }

    void makerLeavesNoFileWhenItFails()
    {
        TempProgramFolder folder;
        // The parent folder does not exist, so making the file fails; the check is that nothing at
        // all appears at the path.
        const QString path = folder.file(QStringLiteral("no such folder/kqrDemo.mdb"));
        QVERIFY_THROWS_EXCEPTION(AppError, createTestDatabase(path));
        QVERIFY(!QFile::exists(path));
    }

    void makedbTool()
    {
        // Reports an unbuilt tool plainly instead of failing later on an exit status.
        QVERIFY2(QFile::exists(makedbToolPath()), "kqr_makedb is not built");
        TempProgramFolder folder;
        const QString path = folder.file(QStringLiteral("kqrDemo.mdb"));
        // Runs the tool with the given arguments and returns its exit code, or -1 when exitStatus
        // is not NormalExit. Standard error goes to errors for the message checks.
        auto run = [](const QStringList &args, QByteArray *errors) {
            QProcess tool;
            tool.start(makedbToolPath(), args);
            tool.waitForFinished(60000);
            *errors = tool.readAllStandardError();
            return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
        };
        QByteArray errors;
        // The first run on a new path must succeed without writing to standard error, and TDemoDM
        // must then connect to the made file.
        QCOMPARE(run({path}, &errors), 0);
        QVERIFY(errors.isEmpty());
        TDemoDM dm;
        QVERIFY(dm.Connect());
        dm.Disconnect();

        // The bytes read after Disconnect are the reference for the second run.
        const QByteArray before = [&] {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        // Running again on the same path must exit 1, say "not overwritten" on standard error and
        // leave every byte as it was.
        QCOMPARE(run({path}, &errors), 1);
        QVERIFY2(errors.contains("not overwritten"), errors.constData());
        QFile after(path);
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), before);

        // Without arguments the tool must exit 1 with a usage message.
        QCOMPARE(run({}, &errors), 1);
        QVERIFY(errors.contains("usage"));
    }

    // An option a tool does not know is refused, never taken as the name of
    // the file to make: the folder it runs in stays empty.
    void toolsRefuseOptionsTheyDoNotKnow_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("argument");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("said");
        // Three tools times four arguments gives twelve rows. --help and -h must exit 0 with a
        // usage line, while --force and a lone "-" must exit 1 naming the unknown option.
        const char *tools[] = {"db/kqr_makedb", "tools/make_doorbell", "tools/make_logo"};
        for (const char *tool : tools) {
            const QString path = QStringLiteral(KQR_BINARY_DIR "/") + QLatin1String(tool);
            QTest::addRow("%s --help", tool) << path << "--help" << 0 << QByteArray("usage: ");
            QTest::addRow("%s -h", tool) << path << "-h" << 0 << QByteArray("usage: ");
            QTest::addRow("%s --force", tool) << path << "--force" << 1 << QByteArray("unknown option: --force");
            QTest::addRow("%s -", tool) << path << "-" << 1 << QByteArray("unknown option: -");
        }
    }
    void toolsRefuseOptionsTheyDoNotKnow()
    {
        QFETCH(QString, tool);
        QFETCH(QString, argument);
        QFETCH(int, status);
        QFETCH(QByteArray, said);
        QVERIFY2(QFile::exists(tool), qPrintable(tool + " is not built"));
        // A fresh working folder, so any file a tool made by taking the argument as a file name
        // shows in the listing, hidden files included.
        QTemporaryDir folder;
        QProcess run;
        run.setWorkingDirectory(folder.path());
        run.start(tool, {argument});
        QVERIFY(run.waitForFinished(60000));
        QCOMPARE(run.exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.exitCode(), status);
        // Usage and errors may go to either stream, so both are searched together.
        const QByteArray output = run.readAllStandardOutput() + run.readAllStandardError();
        QVERIFY2(output.contains(said), output.constData());
        QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }

    void iidIsNeverReused()
    {
        TestDataModule db;
        // Only xm is given, so the table assigns iid.
        const QString insert = QStringLiteral("insert into x_waitb(xm) values(:xm)");
        for (const char *name : {"a", "b", "c"})
            QCOMPARE(db.exec(insert, {{"xm", QString::fromLatin1(name)}}), 1);
        // Inserts a, b and c get iid 1, 2 and 3. After deleting 3, d gets 4, not 3; after deleting
        // the three remaining rows, e gets 5. So iid follows the highest value ever used, not the
        // highest value present.
        QCOMPARE(db.exec(QStringLiteral("delete from x_waitb where iid=3")), 1);
        db.exec(insert, {{"xm", "d"}});
        QCOMPARE(db.scalar(QStringLiteral("select iid from x_waitb where xm='d'")).toInt(), 4);
        QCOMPARE(db.exec(QStringLiteral("delete from x_waitb")), 3);
        db.exec(insert, {{"xm", "e"}});
        QCOMPARE(db.scalar(QStringLiteral("select iid from x_waitb where xm='e'")).toInt(), 5);
    }

    void copiedSlipLinesKeepTheirIds()
    {
        TestDataModule db;
        // A gets 1, B is given 1000 explicitly, and C then gets 1001, one above the highest id so
        // far.
        db.exec(QStringLiteral("insert into x_djmxlsb(djh,spmc,sl) values('001','A',1)"));
        db.exec(QStringLiteral("insert into x_djmxlsb(iid,djh,spmc,sl) values(1000,'001','B',2)"));
        db.exec(QStringLiteral("insert into x_djmxlsb(djh,spmc,sl) values('001','C',3)"));
        Query *q = db.dm()->qin;
        // select * copies by column position, which works because both tables use SlipLineColumns;
        // the ids come along unchanged.
        q->setSql(QStringLiteral("insert into x_djmxb select * from x_djmxlsb "));
        QCOMPARE(q->execSql(), 3);
        const QString ids = QStringLiteral("select group_concat(iid || spmc, ',') from (select iid, spmc from %1 "
                                           "order by iid)");
        QCOMPARE(db.scalar(ids.arg(QLatin1String("x_djmxb"))).toString(), QStringLiteral("1A,1000B,1001C"));

        db.exec(QStringLiteral("delete from x_djmxlsb"));
        // Copies the lines back by slip number through a named parameter; the spaces around the
        // SQL must be accepted.
        q->setSql(QStringLiteral(" insert into x_djmxlsb select * from x_djmxb where djh= :djh "));
        q->setParam(QStringLiteral("djh"), QStringLiteral("001"));
        QCOMPARE(q->execSql(), 3);
        QCOMPARE(db.scalar(ids.arg(QLatin1String("x_djmxlsb"))).toString(), QStringLiteral("1A,1000B,1001C"));

        // New scratch lines start above every id that ever entered the table.
        db.exec(QStringLiteral("delete from x_djmxlsb"));
        // Gets 1002 although the table is empty: 1001 once entered it, so numbering continues
        // above it.
        db.exec(QStringLiteral("insert into x_djmxlsb(djh) values('002')"));
        QCOMPARE(db.scalar(QStringLiteral("select iid from x_djmxlsb")).toInt(), 1002);
    }

    // The slip lines being edited and the print tables are each
    // connection's own: another connection (another program) neither sees
    // nor empties them, the file's tables stay as they were, and they keep
    // their rows when the data module connects again after a backup.
    void slipLinesAndPrintTablesAreTheConnectionsOwn()
    {
        TestDataModule db;
        // A stored line with iid 40 exists before the next connect, and the scratch line added
        // afterwards must get 41.
        db.exec(QStringLiteral("insert into x_djmxb(iid,djh,spmc) values(40,'S','stored')"));
        QVERIFY(db.dm()->Reconnect());
        Query *q = db.dm()->qin;
        const QString statements[] = {
            QStringLiteral("insert into x_djmxlsb(djh,spmc) values('N','ours')"),
            QStringLiteral("insert into tb_khb(zdjh) values('N_1')"),
            QStringLiteral("insert into tb_mxb(zdjh,spmc) values('N_1','ours')"),
        };
        // Each statement goes through qin and must change exactly one row.
        for (const QString &statement : statements) {
            q->setSql(statement);
            QCOMPARE(q->execSql(), 1);
        }
        // New lines take ids after the stored lines', which they join with their ids.
        QCOMPARE(firstColumnValues(QStringLiteral("select iid from x_djmxlsb")), QStringList{"41"});

        // A second plain connection to the same file stands for another program; it must see none
        // of the rows added above in the three tables.
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        other.setDatabaseName(TDemoDM::databasePath());
        QVERIFY(other.open());
        // Returns -1 when the count statement fails, so a missing table reads differently from an
        // empty one.
        auto count = [&other](const QString &table) {
            QSqlQuery read(other);
            return read.exec(QStringLiteral("select count(*) from ") + table) && read.next() ? read.value(0).toInt()
                                                                                             : -1;
        };
        for (const char *table : {"x_djmxlsb", "tb_khb", "tb_mxb"})
            QCOMPARE(count(QString::fromLatin1(table)), 0);
        {
            // The other connection writes into x_djmxlsb and empties tb_khb. Neither change may
            // reach this connection, which must still read only its own rows.
            QSqlQuery write(other);
            QVERIFY(write.exec(QStringLiteral("insert into x_djmxlsb(djh,spmc) values('M','theirs')")));
            QVERIFY(write.exec(QStringLiteral("delete from tb_khb")));
        }
        QCOMPARE(firstColumnValues(QStringLiteral("select spmc from x_djmxlsb")), QStringList{"ours"});
        QCOMPARE(firstColumnValues(QStringLiteral("select zdjh from tb_khb")), QStringList{"N_1"});

        // After Disconnect and Reconnect the connection's rows must survive with the same ids, and
        // the next scratch line must continue at 42.
        db.dm()->Disconnect();
        QVERIFY(db.dm()->Reconnect());
        QCOMPARE(firstColumnValues(QStringLiteral("select iid||spmc from x_djmxlsb")), QStringList{"41ours"});
        QCOMPARE(firstColumnValues(QStringLiteral("select zdjh||spmc from tb_mxb")), QStringList{"N_1ours"});
        q->setSql(QStringLiteral("insert into x_djmxlsb(djh,spmc) values('N','next')"));
        q->execSql();
        QCOMPARE(firstColumnValues(QStringLiteral("select iid from x_djmxlsb order by iid")), (QStringList{"41", "42"}));
        // The other connection must still see only its own single row.
        QCOMPARE(count(QStringLiteral("x_djmxlsb")), 1);
        // The handle is closed and released before removeDatabase, because Qt expects no live
        // handle for that name.
        other.close();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
    }

    // A database file on a network file system is refused, untouched, with
    // its own message; a local one is opened.
    void networkShareIsRefused_data()
    {
        QTest::addColumn<qint64>("magic");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("refused");
        // Each row gives the magic number and mount type the probe will report. The NFS-by-type
        // row has magic 0 and is still refused, so the type alone can decide. The local FUSE disk
        // row shares its magic with the sshfs row but is accepted, so for that magic the type
        // decides between them.
        QTest::newRow("NFS") << qint64(0x6969) << "nfs4" << true;
        QTest::newRow("SMB") << qint64(0x517B) << "smbfs" << true;
        QTest::newRow("CIFS") << qint64(0xFF534D42) << "cifs" << true;
        QTest::newRow("SMB2") << qint64(0xFE534D42) << "smb3" << true;
        QTest::newRow("9p") << qint64(0x01021997) << "9p" << true;
        QTest::newRow("sshfs") << qint64(0x65735546) << "fuse.sshfs" << true;
        QTest::newRow("NFS by its type only") << qint64(0) << "nfs" << true;
        QTest::newRow("ext4") << qint64(0xEF53) << "ext4" << false;
        QTest::newRow("local FUSE disk") << qint64(0x65735546) << "fuseblk" << false;
        QTest::newRow("tmpfs") << qint64(0x01021994) << "tmpfs" << false;
    }
    void networkShareIsRefused()
    {
        QFETCH(qint64, magic);
        QFETCH(QString, type);
        QFETCH(bool, refused);
        TempProgramFolder folder;
        const QString path = TDemoDM::databasePath();
        // A real database on the test folder's local disk, so only the probe's report can cause a
        // refusal.
        createTestDatabase(path);
        // The test folder itself is on a local disk.
        QVERIFY(!FileSystemKind::onNetworkShare(path));
        const QByteArray before = fileBytes(path);
        const QStringList entries = QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        // Replaces the file-system probe so Connect sees the row's magic and type. It is cleared
        // right after Connect, before any check that might return early.
        FileSystemKind::setProbeForTests([magic, type](const QString &) { return FileSystemKind::Mount{magic, type}; });
        TDemoDM dm;
        const bool connected = dm.Connect();
        FileSystemKind::setProbeForTests({});
        // Local types must connect, and the remaining checks apply only to refusals.
        QCOMPARE(connected, !refused);
        if (!refused)
            return;
        // The refusal text must match exactly, and neither the file nor its folder may change.
        QCOMPARE(dm.refusal(), QStringLiteral("数据库文件在网络共享文件夹中，不能多台电脑同时使用……"));
        QVERIFY(!dm.isConnected());
        QCOMPARE(fileBytes(path), before);
        QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), entries);
    }

    // The mount that holds the file decides: the longest mount point of
    // its path with links resolved, the one mounted last where several
    // share a point. {dir} is a real folder whose "link" leads to "real".
    void mountTableNamesTheFilesMount_data()
    {
        // Each mounts entry is a mount point and a type. The test writes them after a root line of
        // type overlay, so a path that matches no entry resolves to overlay.
        QTest::addColumn<QStringList>("mounts"); // "mount point type", under "/" on overlay
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("network");
        QTest::newRow("sshfs") << QStringList{"/mnt/药房 fuse.sshfs"} << "/mnt/药房/kqrDemo.mdb" << "fuse.sshfs"
                               << true;
        QTest::newRow("rclone") << QStringList{"/mnt/cloud fuse.rclone"} << "/mnt/cloud/a/kqrDemo.mdb"
                                << "fuse.rclone" << true;
        QTest::newRow("glusterfs") << QStringList{"/mnt/gv0 fuse.glusterfs"} << "/mnt/gv0/kqrDemo.mdb"
                                   << "fuse.glusterfs" << true;
        QTest::newRow("glusterfs by its own name") << QStringList{"/mnt/gv0 glusterfs"} << "/mnt/gv0/kqrDemo.mdb"
                                                   << "glusterfs" << true;
        QTest::newRow("nfs4") << QStringList{"/srv/nfs nfs4"} << "/srv/nfs/kqrDemo.mdb" << "nfs4" << true;
        QTest::newRow("cifs") << QStringList{"/mnt/win cifs"} << "/mnt/win/kqrDemo.mdb" << "cifs" << true;
        // /tmp/kqrDemo.mdb lies under /tmp and not /mnt/win, so the cifs entry is ignored.
        QTest::newRow("tmpfs") << QStringList{"/mnt/win cifs", "/tmp tmpfs"} << "/tmp/kqrDemo.mdb" << "tmpfs"
                               << false;
        QTest::newRow("overlay root") << QStringList{"/mnt/win cifs"} << "/opt/kqr/kqrDemo.mdb" << "overlay" << false;
        QTest::newRow("ntfs-3g disk") << QStringList{"/media/usb fuseblk"} << "/media/usb/kqrDemo.mdb" << "fuseblk"
                                      << false;
        // /mnt/windows begins with the text /mnt/win but is not inside that folder, so a match
        // must end at a path separator; the path falls back to the root overlay.
        QTest::newRow("a name that only begins like a share")
            << QStringList{"/mnt/win cifs"} << "/mnt/windows/kqrDemo.mdb" << "overlay" << false;
        // Both /srv/nfs and /srv/nfs/local contain the path, and the longer point wins, giving
        // ext4.
        QTest::newRow("a local disk mounted inside a share")
            << QStringList{"/srv/nfs nfs4", "/srv/nfs/local ext4"} << "/srv/nfs/local/kqrDemo.mdb" << "ext4" << false;
        // Two mounts on one point: the later line in the table wins.
        QTest::newRow("a share mounted over a local folder")
            << QStringList{"/srv/data ext4", "/srv/data fuse.sshfs"} << "/srv/data/kqrDemo.mdb" << "fuse.sshfs"
            << true;
        // The mount table writes a space as \040 inside a mount point, so the second point decodes
        // to a name with a space. The tmpfs point is a text prefix of the path but is followed by
        // a space, not a separator, so cifs is chosen.
        QTest::newRow("mount point with a space")
            << QStringList{"/mnt/药房 tmpfs", "/mnt/药房\\040共享 cifs"} << "/mnt/药房 共享/kqrDemo.mdb" << "cifs"
            << true;
        // The path goes through link, which resolves to real, the mounted folder, so the file is
        // on the share.
        QTest::newRow("symlinked path") << QStringList{"{dir}/real fuse.sshfs"} << "{dir}/link/kqrDemo.mdb"
                                        << "fuse.sshfs" << true;
        // A mount on the link's own path is not where the file resolves to, so the root overlay
        // applies.
        QTest::newRow("the symlink's own folder is not the share")
            << QStringList{"{dir}/link fuse.sshfs"} << "{dir}/link/kqrDemo.mdb" << "overlay" << false;
    }
    void mountTableNamesTheFilesMount()
    {
        QFETCH(QStringList, mounts);
        QFETCH(QString, path);
        QFETCH(QString, type);
        QFETCH(bool, network);
        QTemporaryDir dir;
        // A real folder, a symbolic link to it and a database file inside real give link
        // resolution a target to find.
        QVERIFY(QDir(dir.path()).mkdir("real"));
        QVERIFY(QFile::link(dir.filePath("real"), dir.filePath("link")));
        QFile database(dir.filePath("real/kqrDemo.mdb"));
        QVERIFY(database.open(QIODevice::WriteOnly));
        database.close();
        // The temporary folder with its own links resolved, used for the mount points. The
        // looked-up path keeps dir.path() unresolved, so typeInMountTable has to resolve it before
        // the points can match.
        const QString folder = QFileInfo(dir.path()).canonicalFilePath();
        // A root entry in mountinfo layout: mount id, parent id, device, root, mount point,
        // options, separator, type, source and super options.
        QByteArray table = "22 1 0:21 / / rw,relatime - overlay overlay rw,lowerdir=/l,upperdir=/u,workdir=/w\n";
        int id = 40;
        for (const QString &mount : std::as_const(mounts)) {
            const QStringList pointAndType = QString(mount).replace("{dir}", folder).split(' ');
            // Each extra mount takes the next id from 40 and parent 22. The first arg fills all
            // three %1 with the id; the second fills %2 and %3 with the point and the type.
            table += QStringLiteral("%1 22 0:%1 / %2 rw,nosuid,nodev,relatime shared:%1 - %3 server:/share rw\n")
                         .arg(id++)
                         .arg(pointAndType.at(0), pointAndType.at(1))
                         .toUtf8();
        }
        QCOMPARE(FileSystemKind::typeInMountTable(table, QString(path).replace("{dir}", dir.path())), type);
        // isNetwork is given magic 0, so the type alone must give the expected answer.
        QCOMPARE(FileSystemKind::isNetwork({0, type}), network);
    }

    // The kernel's table is read whole, although /proc files report no size.
    void theMachinesMountTableIsRead()
    {
        // mountTable must return the kernel's table with at least one line; looking the path up in
        // it must give the same non-empty type that of(path) reports.
        const QByteArray table = FileSystemKind::mountTable();
        QVERIFY(table.count('\n') >= 1);
        TempProgramFolder folder;
        const QString path = TDemoDM::databasePath();
        createTestDatabase(path);
        const QString type = FileSystemKind::of(path).type;
        QVERIFY(!type.isEmpty());
        QCOMPARE(type, FileSystemKind::typeInMountTable(table, path));
    }

    void textColumnsHoldEmptyTextInsteadOfNull()
    {
        TestDataModule db;
        // Omitted text, bound Null and a null QString all read as ''; an omitted number stays Null.
        db.exec(QStringLiteral("insert into x_spmcb(spmc) values(:spmc)"), {{"spmc", "omitted"}});
        db.exec(QStringLiteral("insert into x_spmcb(spmc,xhgg,dw) values(:spmc,:xhgg,:dw)"),
                {{"spmc", "bound"}, {"xhgg", QVariant()}, {"dw", QString()}});
        for (const char *name : {"omitted", "bound"}) {
            const QVariantMap which{{"spmc", QString::fromLatin1(name)}};
            QCOMPARE(db.scalar(QStringLiteral("select typeof(xhgg) || typeof(dw) || typeof(pyzjh) from x_spmcb "
                                              "where spmc=:spmc"),
                               which)
                         .toString(),
                     QStringLiteral("texttexttext"));
            QCOMPARE(db.scalar(QStringLiteral("select typeof(dj) from x_spmcb where spmc=:spmc"), which).toString(),
                     QStringLiteral("null"));
        }
        // Setting dw to null in both rows also stores '', so two rows must have an empty dw.
        QCOMPARE(db.exec(QStringLiteral("update x_spmcb set dw=:dw"), {{"dw", QVariant()}}), 2);
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from x_spmcb where dw=''")).toInt(), 2);
    }

    void namesAndCodesCompareWithoutCase_data()
    {
        QTest::addColumn<QString>("insert");
        QTest::addColumn<QString>("lookup");
        // Each row inserts in one case and looks up in another, and a count of 1 shows the
        // comparison, equality or a LIKE prefix, ignores ASCII case. The last row needs all three
        // key columns of x_khdjb to match that way.
        QTest::newRow("operator code") << "insert into zgxxb(py) values('abc')"
                                       << "select count(*) from zgxxb where py='ABC'";
        QTest::newRow("customer name") << "insert into x_khmcb(khmc) values('Zhang Wei')"
                                       << "select count(*) from x_khmcb where khmc='ZHANG wei'";
        QTest::newRow("goods code prefix") << "insert into x_spmcb(spmc,pyzjh) values('阿莫西林','amxl')"
                                           << "select count(*) from x_spmcb where pyzjh like 'AM%'";
        QTest::newRow("remembered price key") << "insert into x_khdjb(khmc,spmc,xhgg,xsdj) values('a','b','c',1)"
                                              << "select count(*) from x_khdjb where khmc='A' and spmc='B' and xhgg='C'";
    }

    void namesAndCodesCompareWithoutCase()
    {
        QFETCH(QString, insert);
        QFETCH(QString, lookup);
        TestDataModule db;
        QCOMPARE(db.exec(insert), 1);
        QCOMPARE(db.scalar(lookup).toInt(), 1);
    }

    void storedValuesKeepTheirKind_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("storedType");
        QTest::addColumn<QString>("storedText");
        // Print-table columns are untyped, so a value keeps the kind it was bound with: text
        // "12.50" stays text, 12.5 stays real, and djh text "001" keeps its zeros. zjs and ixh are
        // INTEGER columns.
        QTest::newRow("print header text number") << "tb_khb" << "ddsl" << QVariant("12.50") << "text" << "12.50";
        QTest::newRow("print header real number") << "tb_khb" << "ddsl" << QVariant(12.5) << "real" << "12.5";
        QTest::newRow("print header slip number") << "tb_khb" << "djh" << QVariant("001") << "text" << "001";
        QTest::newRow("print header page count") << "tb_khb" << "zjs" << QVariant(3) << "integer" << "3";
        QTest::newRow("print line price as text") << "tb_mxb" << "dj" << QVariant("8.00") << "text" << "8.00";
        QTest::newRow("print line amount") << "tb_mxb" << "ddje" << QVariant(-3.25) << "real" << "-3.25";
        // A QDate bound to an untyped column is stored as ISO text.
        QTest::newRow("print line date") << "tb_mxb" << "drq" << QVariant(QDate(2024, 3, 9)) << "text"
                                         << "2024-03-09";
        QTest::newRow("print line number") << "tb_mxb" << "ixh" << QVariant(7) << "integer" << "7";
        QTest::newRow("slip number text") << "x_djhzb" << "djh" << QVariant("001") << "text" << "001";
        QTest::newRow("queue number text") << "x_djhzb" << "sgdh" << QVariant("20240309000001") << "text"
                                           << "20240309000001";
        // An integer bound to the REAL column zje is stored as real and reads back through || as
        // "10.0".
        QTest::newRow("amount") << "x_djhzb" << "zje" << QVariant(10) << "real" << "10.0";
        QTest::newRow("day") << "x_djhzb" << "drq" << QVariant(QDate(2024, 12, 31)) << "text" << "2024-12-31";
        // A QDateTime is stored as text with a space between date and time.
        QTest::newRow("time stamp") << "x_waitb" << "sj" << QVariant(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)))
                                    << "text" << "2024-01-02 03:04:05";
    }

    void storedValuesKeepTheirKind()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(QString, storedType);
        QFETCH(QString, storedText);
        TestDataModule db;
        Query *q = db.dm()->qin;
        // Table and column are spliced into the SQL because names cannot be bound; only the value
        // goes through a parameter.
        q->setSql(QStringLiteral("insert into %1(%2) values(:v)").arg(table, column));
        q->setParam(QStringLiteral("v"), value);
        QCOMPARE(q->execSql(), 1);
        // typeof gives the storage class and the concatenation gives the stored value as text,
        // both in one scalar, for example "real|12.5".
        const QString read = QStringLiteral("select typeof(%1) || '|' || %1 from %2").arg(column, table);
        QCOMPARE(db.scalar(read).toString(), storedType + QLatin1Char('|') + storedText);
    }

    void passwordHash_data()
    {
        QTest::addColumn<QString>("hash");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("accepted");
        // Each hash is made once, with the fast setting, and shared by the rows that use it.
        const QString one = PasswordHash::hash(QStringLiteral("1"));
        const QString chinese = PasswordHash::hash(QStringLiteral("密码1"));
        QTest::newRow("right") << one << "1" << true;
        QTest::newRow("wrong") << one << "2" << false;
        QTest::newRow("empty password") << one << "" << false;
        QTest::newRow("trailing blank") << one << "1 " << false;
        QTest::newRow("chinese right") << chinese << "密码1" << true;
        QTest::newRow("chinese wrong") << chinese << "密码" << false;
        QTest::newRow("plain text as hash") << "1" << "1" << false;
        QTest::newRow("empty hash") << "" << "" << false;
        // A string shaped like an argon2id hash but not a valid one must make verify return false.
        QTest::newRow("garbage hash") << "$argon2id$v=19$m=8,t=1,p=1$garbage" << "1" << false;
        // left(size - 5) drops the last five characters, and the overlong row appends 200 'x';
        // both altered hashes must be rejected.
        QTest::newRow("truncated hash") << one.left(one.size() - 5) << "1" << false;
        QTest::newRow("overlong hash") << one + QString(200, QLatin1Char('x')) << "1" << false;
    }

    void passwordHash()
    {
        QFETCH(QString, hash);
        QFETCH(QString, password);
        QFETCH(bool, accepted);
        QCOMPARE(PasswordHash::verify(hash, password), accepted);
    }

    void passwordHashesAreSaltedAndFullCostOutsideTests()
    {
        // Two hashes of the same password must differ, which shows a salt is drawn for each hash.
        QVERIFY(PasswordHash::hash(QStringLiteral("1")) != PasswordHash::hash(QStringLiteral("1")));
        // Fast mode is switched back on right after the single full-cost hash, before any check,
        // so an early return cannot leave it off for later tests.
        PasswordHash::setFastForTests(false);
        const QString full = PasswordHash::hash(QStringLiteral("1"));
        PasswordHash::setFastForTests(true);
        // The full-cost hash must carry its cost parameters in the string, and verify must still
        // accept it after fast mode is back on.
        QVERIFY2(full.contains(QLatin1String("$m=65536,t=2,")), qPrintable(full));
        QVERIFY(PasswordHash::verify(full, QStringLiteral("1")));
    }

    void queryOpensWithNamedParametersAndWalksItsRows()
    {
        TestDataModule db;
        // Four rows: the first three dated 2024-01-01, the last 2024-01-02, with the dates bound
        // as QDate.
        for (const char *name : {"甲", "乙", "丙", "丁"})
            db.exec(QStringLiteral("insert into x_pdhmb(pdhm,drq) values(:pdhm,:drq)"),
                    {{"pdhm", QString::fromUtf8(name)},
                     {"drq", QString::fromUtf8(name) == QStringLiteral("丁") ? QDate(2024, 1, 2) : QDate(2024, 1, 1)}});
        Query *q = db.dm()->qpdcx;
        // Both ends of the range start as 2024-01-01, so three rows match; rq1 is later moved to
        // the next day to take in the fourth.
        q->setSql(QStringLiteral("select * from x_pdhmb where drq>= :rq0 and drq<= :rq1 order by iid "));
        q->setParam(QStringLiteral("rq0"), QDate(2024, 1, 1));
        q->setParam(QStringLiteral("rq1"), QDate(2024, 1, 1));
        q->open();
        QCOMPARE(q->recordCount(), 3);

        QStringList walked;
        for (q->first(); !q->eof(); q->next())
            walked << q->fieldText(QStringLiteral("PDHM"));
        QCOMPARE(walked, QStringList({"甲", "乙", "丙"}));

        // value takes a row index, 1 being the second row. locate must then move the current
        // record to the row with that iid, and return false when no row matches.
        const int secondId = q->value(1, QStringLiteral("iid")).toInt();
        QVERIFY(q->locate(QStringLiteral("iid"), secondId));
        QCOMPARE(q->fieldText(QStringLiteral("pdhm")), QStringLiteral("乙"));
        QVERIFY(!q->locate(QStringLiteral("iid"), 999));

        q->setParam(QStringLiteral("rq1"), QDate(2024, 1, 2));
        // reopen must rerun the same SQL with the changed parameter.
        q->reopen();
        QCOMPARE(q->recordCount(), 4);

        // After close and a statement that matches nothing, the query must be both empty and at
        // eof, and field must give an invalid QVariant.
        q->close();
        q->setSql(QStringLiteral("select * from x_pdhmb where pdhm= :pdhm"));
        q->setParam(QStringLiteral("pdhm"), QStringLiteral("戊"));
        q->open();
        QVERIFY(q->isEmpty());
        QVERIFY(q->eof());
        QVERIFY(!q->field(QStringLiteral("pdhm")).isValid());
    }

    void execSqlCountsChangedRows()
    {
        TestDataModule db;
        for (int i = 0; i < 3; ++i)
            db.exec(QStringLiteral("insert into x_yyb(nr,bz) values('x','N')"));
        Query *q = db.dm()->qup;
        q->setSql(QStringLiteral("update x_yyb set bz= :bz where bz= :old"));
        q->setParam(QStringLiteral("bz"), QStringLiteral("Y"));
        q->setParam(QStringLiteral("old"), QStringLiteral("N"));
        // The first run changes all three N rows to Y; the second finds no N left and must return
        // 0.
        QCOMPARE(q->execSql(), 3);
        QCOMPARE(q->execSql(), 0);
    }

    void writeTransactionCommitsOrLeavesNothing()
    {
        TestDataModule db;
        // Inserts one row through qin, setting its SQL and parameter anew on each call.
        auto insert = [&](const QString &name) {
            Query *q = db.dm()->qin;
            q->setSql(QStringLiteral("insert into x_waitb(xm) values(:xm)"));
            q->setParam(QStringLiteral("xm"), name);
            q->execSql();
        };
        // Both rows are committed together when the lambda returns normally.
        inWriteTransaction([&] {
            insert(QStringLiteral("甲"));
            insert(QStringLiteral("乙"));
        });
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from x_waitb")).toInt(), 2);

        // A failure after the first write: nothing of the action is stored.
        try {
            // The second statement names a missing table and throws DbError. The transaction must
            // undo the first insert and end, so the count stays 2 and no transaction is active.
            inWriteTransaction([&] {
                insert(QStringLiteral("丙"));
                db.dm()->qin->setSql(QStringLiteral("insert into x_nothing values(1)"));
                db.dm()->qin->execSql();
            });
            QFAIL("no error");
        } catch (const DbError &) {
        }
        QVERIFY(!WriteTransaction::active());
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from x_waitb")).toInt(), 2);

        // An inner transaction joins the outer one: the outer failure undoes both.
        try {
            // An outer WriteTransaction that is never committed. The inner inWriteTransaction
            // joins it instead of committing on its own, so when the AppError unwinds the outer
            // object the fourth row is undone as well.
            WriteTransaction outer;
            inWriteTransaction([&] { insert(QStringLiteral("丁")); });
            throw AppError(QStringLiteral("later step failed"));
        } catch (const AppError &) {
        }
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from x_waitb")).toInt(), 2);
        QVERIFY(!WriteTransaction::active());
    }

    void writeTransactionWaitsForNoReaderButHoldsOtherWriters()
    {
        TestDataModule db;
        // Held open for the first half of the test and committed explicitly midway.
        WriteTransaction transaction;
        // Another connection cannot write while the transaction is open.
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        other.setDatabaseName(TDemoDM::databasePath());
        // A busy timeout of 0 makes the other connection's write fail at once while the write lock
        // is held, instead of waiting.
        other.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        QVERIFY(other.open());
        {
            // Reading from another connection must succeed during the transaction, and writing
            // must not.
            QSqlQuery read(other);
            QVERIFY(read.exec(QStringLiteral("select count(*) from x_waitb")));
            QSqlQuery write(other);
            QVERIFY(!write.exec(QStringLiteral("insert into x_waitb(xm) values('x')")));
        }
        // After the commit the same write from the other connection must succeed.
        transaction.commit();
        {
            QSqlQuery write(other);
            QVERIFY(write.exec(QStringLiteral("insert into x_waitb(xm) values('x')")));
        }
        other.close();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
    }

    void sortedRowsKeepTheCurrentRecordUntilReopened()
    {
        TestDataModule db;
        // Inserted in order, so iid 1 to 4 hold b, a, c and a.
        const QStringList names{"b", "a", "c", "a"};
        for (const QString &name : names)
            db.exec(QStringLiteral("insert into x_waitb(xm) values(:xm)"), {{"xm", name}});
        Query *q = db.dm()->qwcx;
        q->setSql(QStringLiteral("select * from x_waitb order by iid"));
        q->open();
        // Row index 2 is c, with iid 3.
        q->setRecNo(2); // "c"
        auto column = [&] {
            QStringList values;
            for (int row = 0; row < q->recordCount(); ++row)
                values << q->value(row, QStringLiteral("xm")).toString() + q->value(row, QStringLiteral("iid")).toString();
            return values;
        };
        // Ascending by xm keeps ties in statement order, a2 before a4, and the current record
        // follows its row: it is still c, now at index 3.
        q->sortRows(QStringLiteral("xm"), Qt::AscendingOrder);
        QCOMPARE(column(), QStringList({"a2", "a4", "b1", "c3"}));
        QCOMPARE(q->fieldText(QStringLiteral("xm")), QStringLiteral("c"));
        QCOMPARE(q->sortField(), QStringLiteral("xm"));
        // Descending still keeps a2 before a4, so ties are not reversed. c3 is now first, and
        // recNo must report 0.
        q->sortRows(QStringLiteral("xm"), Qt::DescendingOrder);
        QCOMPARE(column(), QStringList({"c3", "b1", "a2", "a4"}));
        QCOMPARE(q->recNo(), 0);
        // reopen must restore the statement's iid order and clear the sort field.
        q->reopen();
        QCOMPARE(column(), QStringList({"b1", "a2", "c3", "a4"}));
        QVERIFY(q->sortField().isEmpty());
    }

    // Rows are kept column by column; every value must read back as the
    // driver reads it, whatever kinds a column mixes.
    void keptRowsReadBackAsTheDriverReadsThem()
    {
        TestDataModule db;
        // m has no declared type, so each row keeps whatever kind was bound to it; d is declared
        // date.
        db.exec(QStringLiteral("create table t_kinds(n integer, r real, t text, d date, m)"));
        const QString insert = QStringLiteral("insert into t_kinds values(:n, :r, :t, :d, :m)");
        const QVariant null;
        // The rows mix nulls, integers, reals, texts, an empty string and a two-byte blob, so a
        // single column holds several kinds.
        const QList<QVariantList> rows{
            {null, null, null, null, null},
            {7, 2.5, QStringLiteral("张三"), QStringLiteral("2025-01-02"), 3},
            {-2, 10.0, QStringLiteral("abc"), null, 1.25},
            {7, null, QStringLiteral("张三"), QStringLiteral("2025-01-02"), QStringLiteral("text")},
            {null, -0.5, QString(""), QStringLiteral("2024-12-31"), QByteArray("\x01\x02", 2)},
        };
        for (const QVariantList &row : rows)
            db.exec(insert, {{"n", row[0]}, {"r", row[1]}, {"t", row[2]}, {"d", row[3]}, {"m", row[4]}});
        // The computed columns, expr1001 onward, check that expressions and a window sum are kept
        // like table columns.
        const QString select = QStringLiteral(
            "select t_kinds.*, n + 1 as expr1001, sum(r) over () as expr1002, 'x' || t as expr1003 from t_kinds "
            "order by rowid");
        Query *q = db.dm()->qcx;
        openAndCompareWithDriver(*q, select);
        // A failed check inside the helper ends only the helper, so the slot has to stop here on
        // failure.
        if (QTest::currentTestFailed())
            return;

        // Sorting: nulls first, then by value; equal values keep their order.
        q->sortRows(QStringLiteral("r"), Qt::AscendingOrder);
        QStringList sorted;
        for (int r = 0; r < q->recordCount(); ++r)
            sorted << q->value(r, QStringLiteral("r")).toString();
        QCOMPARE(sorted, QStringList({"", "", "-0.5", "2.5", "10"}));
        // Descending by m must put the text first, the blob second and the integer 3 third; the
        // last two rows are not checked.
        q->sortRows(QStringLiteral("m"), Qt::DescendingOrder);
        QCOMPARE(q->value(0, QStringLiteral("m")).toString(), QStringLiteral("text"));
        QCOMPARE(q->value(1, QStringLiteral("m")).toString(), QStringLiteral("\x01\x02"));
        QCOMPARE(q->value(2, QStringLiteral("m")).toDouble(), 3.0);
    }

    // Past a few thousand rows other threads store the rows while the
    // statement steps: batch edges, kinds changing in a later batch and texts
    // enough to grow the look-up must all read back as the driver reads them.
    void bigResultsReadBackAsTheDriverReadsThem_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("untyped");
        // Row counts around 2048, the batch size the row names refer to, then 20000 rows with an
        // untyped column whose kind changes partway.
        QTest::newRow("a single row") << 1 << "i";
        QTest::newRow("a batch less a row") << 2047 << "'x'";
        QTest::newRow("exactly a batch") << 2048 << "i * 0.5";
        QTest::newRow("a batch and a row") << 2049 << "null";
        QTest::newRow("numbers turning to texts in a later batch")
            << 20000 << "case when i < 7000 then i else 'n' || i end";
        QTest::newRow("nulls, then reals from a later batch") << 20000 << "case when i < 5000 then null else i / 4.0 end";
        QTest::newRow("nulls, then blobs from a later batch")
            << 20000 << "case when i < 5000 then null else cast('b' || i as blob) end";
        QTest::newRow("every kind in turn")
            << 20000 << "case i % 5 when 0 then i when 1 then i * 1.5 when 2 then '文' || i when 3 then x'0001' end";
        // printf pads each number to 60 digits after a fixed character, giving 20000 distinct long
        // texts.
        QTest::newRow("long texts, each new") << 20000 << "printf('长%060d', i)";
    }

    void bigResultsReadBackAsTheDriverReadsThem()
    {
        QFETCH(int, rows);
        QFETCH(QString, untyped);
        TestDataModule db;
        db.exec(QStringLiteral("create table t_big(i integer, n integer, r real, t text, d date, m)"));
        // A recursive CTE counts i from 0 to rows - 1. n is null at each multiple of 1000 and i %
        // 37 otherwise, t repeats each text for five rows, d cycles through 300 days, and the last
        // column uses the row's untyped expression. exec must report one inserted row per i.
        QVERIFY(db.exec(QStringLiteral("insert into t_big with recursive s(i) as (select 0 union all select i + 1 "
                                       "from s where i < %1 - 1) select i, case when i % 1000 = 0 then null else "
                                       "i % 37 end, i * 0.25, '客户' || (i / 5), date('2025-01-01', '+' || (i % 300) "
                                       "|| ' days'), %2 from s")
                            .arg(rows)
                            .arg(untyped)) == rows);
        const QString select =
            QStringLiteral("select t_big.*, 'x' || t as expr1001, n + 1 as expr1002 from t_big order by i");
        Query *q = db.dm()->qcx;
        openAndCompareWithDriver(*q, select);
        if (QTest::currentTestFailed())
            return;

        // Nulls first, then by value; equal values keep the statement's order.
        q->sortRows(QStringLiteral("n"), Qt::AscendingOrder);
        // Nulls sit at i = 0, 1000, 2000 and so on, which is rows / 1000 rounded up: 2049 rows
        // give 3 (i = 0, 1000, 2000) and 1 row gives 1.
        const int nulls = (rows + 999) / 1000;
        // A row must be null exactly when it is among the first nulls rows. Each non-null value
        // must exceed the one before, or equal it with a smaller i, because ties keep the
        // statement's order by i.
        for (int row = 0; row < rows; ++row) {
            const QVariant n = q->value(row, QStringLiteral("n"));
            QCOMPARE(n.isNull(), row < nulls);
            if (row > 0 && !n.isNull()) {
                const QVariant before = q->value(row - 1, QStringLiteral("n"));
                QVERIFY(before.isNull() || before.toInt() < n.toInt() ||
                        (before.toInt() == n.toInt() &&
                         q->value(row - 1, QStringLiteral("i")).toInt() < q->value(row, QStringLiteral("i")).toInt()));
            }
        }
    }

    // A statement failing at a later row leaves the rows held before, and no
    // thread of the read behind.
    void failingStepLeavesTheRowsHeldBefore_data()
    {
        // Failing rows 100 and 6000 fall in the first batch and after other threads have taken
        // over storing, as the row names say.
        QTest::addColumn<int>("failingRow");
        QTest::newRow("in the first batch") << 100;
        QTest::newRow("while other threads store") << 6000;
    }

    void failingStepLeavesTheRowsHeldBefore()
    {
        QFETCH(int, failingRow);
        TestDataModule db;
        Query *q = db.dm()->qcx;
        // A three-row result with row 1 current, which the failed open below must leave intact.
        q->setSql(QStringLiteral("select 1 as a union all select 2 union all select 3"));
        q->open();
        q->setRecNo(1);
        // Thread count taken before the big read, so the threads it starts can be seen to end.
        const int threads = runningThreads();
        // abs of the smallest 64-bit integer raises SQLite's integer overflow, and only at row
        // failingRow; every row before it steps without error.
        q->setSql(QStringLiteral("with recursive s(i) as (select 0 union all select i + 1 from s where i < 9999) "
                                 "select i as a, case when i = %1 then abs(-9223372036854775807 - 1) end as b from s")
                      .arg(failingRow));
        try {
            q->open();
            QFAIL("no error");
        } catch (const DbError &error) {
            QVERIFY2(error.text().contains(QLatin1String("integer overflow")), qPrintable(error.text()));
        }
        // Waits up to WaitForConditionMs for the read's threads to end, since they may finish
        // after the exception has been thrown.
        QTRY_COMPARE_WITH_TIMEOUT(runningThreads(), threads, WaitForConditionMs);
        // The earlier result must stay: one column a, three rows, current row 1, and 3 in the last
        // row.
        QCOMPARE(q->fieldNames(), QStringList{QStringLiteral("a")});
        QCOMPARE(q->recordCount(), 3);
        QCOMPARE(q->recNo(), 1);
        QCOMPARE(q->value(2, QStringLiteral("a")).toInt(), 3);
    }

    void failingStatementThrowsTheDatabaseMessage()
    {
        TestDataModule db;
        Query *q = db.dm()->qcx;
        // The table does not exist. open must throw a DbError whose text includes SQLite's
        // message, and leave the query closed.
        q->setSql(QStringLiteral("select * from x_nothing"));
        try {
            q->open();
            QFAIL("no error");
        } catch (const DbError &error) {
            QVERIFY2(error.text().contains(QLatin1String("no such table: x_nothing")), qPrintable(error.text()));
        }
        QVERIFY(!q->isOpen());
        // A missing column must make execSql throw too.
        q->setSql(QStringLiteral("insert into x_yyb(nothing) values(1)"));
        QVERIFY_THROWS_EXCEPTION(DbError, q->execSql());
    }
};

// Creates the application object QtTest needs and runs every slot. The moc include follows because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestDatabase)
#include "tst_database.moc"
