/*
 * Drives the backup and restore form and its folder pickers against a real SQLite file in a
 * temporary program folder, then checks the prompts shown, the live file's bytes and the rows the
 * data module reads afterwards. Each helper in the anonymous namespace opens a short-lived
 * QSqlDatabase connection under a fixed name and removes it again, so two helpers using the same
 * name must never be alive at once. BackupDesk and SlipBesideBackupForm build the program state a
 * test needs. Answers for dialogs are queued on the scripted prompts before the button click that
 * raises them. Many tests alter a backup copy and check that restore refuses it without changing
 * the live file's hash.
 */
#include "core/DataMod.h"
#include "core/DatabaseFiles.h"
#include "core/Global.h"
#include "core/IniFile.h"
#include "core/SystemSchema.h"
#include "core/qdlj.h"
#include "core/qdlj2.h"
#include "core/xtbf.h"
#include "desk/DeskMainWindow.h"
#include "support/FileSizeLimit.h"
#include "support/ScriptedPrompts.h"
#include "support/SlipFixture.h"
#include "support/TempProgramFolder.h"
#include "support/TestDatabase.h"

#include <QCryptographicHash>
#include <QDir>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlError>
#include <QStyledItemDelegate>
#include <QtTest>
#include <memory>

namespace {

// Gives the SHA-256 of the whole file, or an empty array when the file cannot be opened. A missing
// file therefore compares equal only to another missing file, never to the hash of real bytes.
QByteArray fileHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Names of the waiting list in a database file, read on a connection of their own.
QStringList waitingNamesIn(const QString &databaseFile)
{
    QStringList names;
    {
        // The connection lives in the inner block so its QSqlDatabase handle is gone before
        // removeDatabase runs; otherwise Qt keeps the connection in use when it is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reader"));
        db.setDatabaseName(databaseFile);
        // Opened read-only, so inspecting a backup cannot write to it.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        // A file that does not open gives an empty list rather than failing the test.
        if (db.open()) {
            // Ordering by iid keeps the names in the order they were added, which every list
            // comparison in the tests relies on.
            QSqlQuery q(QStringLiteral("select xm from x_waitb order by iid"), db);
            while (q.next())
                names << q.value(0).toString();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("reader"));
    return names;
}

// Runs statements on a database file through a connection of its own.
void execOnFile(const QString &path, const QStringList &statements)
{
    {
        // This is a read-write connection that may create the file. QVERIFY returns from this
        // helper only, not from the calling test, so a failed open or statement is recorded while
        // the caller keeps running.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("editor"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        for (const QString &statement : statements)
            QVERIFY2(QSqlQuery(db).exec(statement), qPrintable(statement));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("editor"));
}

// Runs statements on a connection of its own to the file at path, closed
// again at the end; the first value the last one gives.
QVariant runOnFile(const QString &path, const QStringList &statements)
{
    QVariant value;
    {
        // Uses the same scoped-connection pattern as the other helpers, under its own connection
        // name.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("onfile"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            for (const QString &sql : statements)
                value = q.exec(sql) && q.next() ? q.value(0) : QVariant();
            // The statement is finished and the connection closed before removeDatabase, so no
            // open query keeps the connection alive.
            q.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("onfile"));
    return value;
}

// An invalid result converts to 0, so a file that cannot be opened reads as page size 0.
int pageSize(const QString &path) { return runOnFile(path, {QStringLiteral("pragma page_size")}).toInt(); }

// Fills the first page of the waiting list's table with bytes that are no
// page: one damaged page, as a failing disk leaves it.
void damageWaitingListPage(const QString &path)
{
    int page = 0;
    int pageSize = 0;
    {
        // Looks up the table's root page and the page size on a connection that is closed again
        // before the raw write below.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("pages"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("select rootpage from sqlite_master where name = 'x_waitb'")) && q.next());
        page = q.value(0).toInt();
        QVERIFY(q.exec(QStringLiteral("pragma page_size")) && q.next());
        pageSize = q.value(0).toInt();
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("pages"));
    // The file must have no write-ahead log beside it; otherwise the table's current page could
    // sit in the log, and overwriting the main file would not damage what readers see.
    QVERIFY(!QFile::exists(path + QStringLiteral("-wal")));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // rootpage counts pages from 1, hence page - 1. For example, root page 3 with 4096-byte pages
    // starts at byte offset 8192.
    QVERIFY(file.seek(qint64(page - 1) * pageSize));
    // Overwrites the whole page, header included, with one repeated byte. QFile flushes and closes
    // in its destructor at the end of the function.
    file.write(QByteArray(pageSize, char(0xA5)));
}

// The program folder with its database, the data module as the only
// connection to it, the settings, and the backup form as the settings page
// shows it.
struct BackupDesk {
    // The order matters here. The database file must exist before the data module connects.
    // GlobalSettings must be set before the form is made, because the shown form fills its folder
    // fields from the settings and stores the default.
    BackupDesk()
    {
        createTestDatabase(TDemoDM::databasePath());
        dm = std::make_unique<TDemoDM>();
        // QVERIFY in a constructor only returns from the constructor, so a failed connect leaves
        // dm set and the test goes on.
        QVERIFY(dm->Connect());
        GlobalSettings = new TGlobal;
        form = std::make_unique<TFormxtbf>();
        form->show();
    }
    // Teardown runs in reverse of construction: the form, then the data module, then the settings.
    // Afterwards the members prompts and folder are destroyed in reverse declaration order.
    ~BackupDesk()
    {
        form.reset();
        dm.reset();
        delete GlobalSettings;
        // Cleared so nothing later sees a deleted settings object.
        GlobalSettings = nullptr;
    }

    QString live() const { return TDemoDM::databasePath(); }
    // The fixed path that the default backup writes to, in the backup subfolder of the program
    // folder.
    QString defaultCopy() const { return folder.file(QStringLiteral("backup/kqrDemo.mdb")); }
    QString stored(const QString &key) const
    {
        // Reads the ini file afresh each time, so the result reflects what was written to disk,
        // not what GlobalSettings holds in memory. "<missing>" marks an absent key.
        const IniFile file(GlobalSettings->IniFileName);
        return file.readString(QStringLiteral("judge"), key, QStringLiteral("<missing>"));
    }

    // Through the data module, as the program would.
    void addWaiting(const QString &name)
    {
        // Goes through the data module's qin query, closed first in case an earlier statement left
        // it open, so the row lands on the connection the backup copies from.
        Query *q = DemoDM->qin;
        q->close();
        q->setSql(QStringLiteral("insert into x_waitb (xm, drq, sj, zt) "
                                 "values (:xm, '2026-12-13', '2026-12-13 09:00:00', '否')"));
        q->setParam(QStringLiteral("xm"), name);
        q->execSql();
    }
    QStringList waitingNames()
    {
        QStringList names;
        // Reads through the data module's qcx query, so it shows what the program sees after a
        // reconnect or restore. waitingNamesIn, by contrast, opens the file directly.
        Query *q = DemoDM->qcx;
        q->close();
        q->setSql(QStringLiteral("select xm from x_waitb order by iid"));
        q->open();
        for (q->first(); !q->eof(); q->next())
            names << q->fieldText(QStringLiteral("xm"));
        return names;
    }

    void backupToDefault()
    {
        // RadioButton1 selects the default backup folder, and BitBtn1 runs the backup.
        form->RadioButton1->setChecked(true);
        form->BitBtn1->click();
    }
    // A default backup holding saved; later is added to the live data
    // afterwards, and the form is open again.
    void prepareBackup(const QStringList &saved, const QStringList &later = {})
    {
        for (const QString &name : saved)
            addWaiting(name);
        // A successful backup accepts and hides the form, which is why the form is shown again
        // below before any later click.
        backupToDefault();
        for (const QString &name : later)
            addWaiting(name);
        form->show();
        // Clears the backup's prompts, so a test's checks see only the prompts its own step
        // raised.
        prompts.clear();
    }
    void restoreFrom(const QString &file, bool confirmed)
    {
        // rb3 selects restore mode, Edit2 takes the source path and BitBtn2 starts the restore.
        // The yes or no answer must be queued before the click, because the confirmation comes up
        // during it.
        form->rb3->setChecked(true);
        form->Edit2->setText(file);
        if (confirmed)
            prompts.answerYes();
        else
            prompts.answerNo();
        form->BitBtn2->click();
    }

    // Declared first, so the temporary program folder exists before the constructor body creates
    // the database in it, and it is removed only after everything else is destroyed.
    TempProgramFolder folder{QStringLiteral("Quendel")};
    ScriptedPrompts prompts;
    std::unique_ptr<TDemoDM> dm;
    std::unique_ptr<TFormxtbf> form;
};

// The rows of a grid as it draws them, the cells after "序号" joined by "|".
QStringList shownRows(const QTableView &grid)
{
    // Column 0 is skipped. Each other cell goes through its delegate's displayText, so numbers
    // read as the grid draws them; a cell without a QStyledItemDelegate shows as empty.
    QStringList rows;
    const QAbstractItemModel *model = grid.model();
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int column = 1; column < model->columnCount(); ++column) {
            const QModelIndex index = model->index(row, column);
            auto *delegate = qobject_cast<QStyledItemDelegate *>(grid.itemDelegateForIndex(index));
            cells << (delegate ? delegate->displayText(index.data(), grid.locale()) : QString());
        }
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// The three lines of a slip being edited, typed as the user would, the
// second one current; the rows the grid shows.
QStringList editThreeLines(SlipFixture &f)
{
    // The quantities 2+1+3 give the 6, and the amounts 25+18+20 give the 63 that the tests expect
    // in the totals panels. The third line is stored as 20.0, not 20.4.
    f.addLine(QStringLiteral("阿莫西林胶囊"), QStringLiteral("12.5"), QStringLiteral("2"));
    f.addLine(QStringLiteral("布洛芬缓释胶囊"), QStringLiteral("18"), QStringLiteral("1"));
    f.addLine(QStringLiteral("维生素C咀嚼片"), QStringLiteral("6.8"), QStringLiteral("3"));
    const QStringList shown = shownRows(*f.window().DBGrid1);
    // setRecNo(1) makes the second line current, so record numbers count from zero here; the later
    // delete removes exactly that middle line.
    DemoDM->qsplsb->setRecNo(1);
    // Drops the prompts raised while typing, so the checks after a backup or restore see only that
    // step's prompts.
    f.prompts.clear();
    return shown;
}

// A desk window with a slip being edited and the backup form open, as the
// settings page shows it; copy is the default backup.
struct SlipBesideBackupForm {
    SlipBesideBackupForm()
    {
        // The grids are bound to the data module's queries before any line is typed, so the rows
        // typed later show in DBGrid1.
        f.window().bindGrids();
        GlobalSettings->PrintOnSaveOnly = QStringLiteral("否");
        // The form is shown as the settings page shows it, so its folder fields are filled before
        // any button is pressed.
        form.show();
    }
    void restoreCopy()
    {
        // Always answers yes, so every call reaches the actual restore or a refusal that comes
        // after the confirmation.
        form.rb3->setChecked(true);
        form.Edit2->setText(copy);
        f.prompts.answerYes();
        form.BitBtn2->click();
    }

    SlipFixture f;
    TFormxtbf form;
    // Initialised after f because members initialise in declaration order, and it reads f's data
    // folder.
    const QString copy = f.data.folder() + QStringLiteral("backup/kqrDemo.mdb");
};

// What SystemSchema finds unfit in the file, read on a connection of its own.
QString unfitPartOf(const QString &path)
{
    QString unfit;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("shape"));
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        // An empty string means nothing unfit was found. "<not opened>" contains none of the table
        // names the tests look for.
        unfit = db.open() ? SystemSchema::unfitPart(db) : QStringLiteral("<not opened>");
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("shape"));
    return unfit;
}

// Statements that give a table of the file at path another shape: made
// again from the system's definition with that change, its rows kept.
QStringList reshaped(const QString &path, const QString &table, const QString &change)
{
    // "missing" gives one drop statement, "view" moves the rows to table_rows under a view with
    // the old name, and "unique" adds a unique index on djh without rebuilding.
    if (change == QLatin1String("missing"))
        return {QStringLiteral("drop table ") + table};
    const QString old = table + QStringLiteral("_rows");
    if (change == QLatin1String("view"))
        return {QStringLiteral("alter table %1 rename to %2").arg(table, old),
                QStringLiteral("create view %1 as select * from %2").arg(table, old)};
    if (change == QLatin1String("unique"))
        return {QStringLiteral("create unique index %1_one on %1(djh)").arg(table)};
    // Every other change edits the system's own CREATE TABLE text. end is the last closing
    // parenthesis, so inserted columns and constraints go inside the column list. STRICT first
    // turns DATE and DATETIME into TEXT, which SQLite's strict tables require, and WITHOUT ROWID
    // drops AUTOINCREMENT, which SQLite rejects there. A change not listed leaves the definition
    // as the system has it.
    QString definition = SystemSchema::tableDefinition(table);
    const qsizetype end = definition.lastIndexOf(QLatin1Char(')'));
    if (change == QLatin1String("a NOT NULL column more"))
        definition.insert(end, QStringLiteral(",\n  lsbz TEXT NOT NULL"));
    else if (change == QLatin1String("a column more"))
        definition.insert(end, QStringLiteral(",\n  lsbz TEXT"));
    else if (change == QLatin1String("no AUTOINCREMENT"))
        definition.remove(QStringLiteral(" AUTOINCREMENT"));
    else if (change == QLatin1String("WITHOUT ROWID"))
        definition = definition.remove(QStringLiteral(" AUTOINCREMENT")) + QStringLiteral(" WITHOUT ROWID");
    else if (change == QLatin1String("STRICT"))
        definition = definition.replace(QRegularExpression(QStringLiteral("\\bDATE(TIME)?\\b")), QStringLiteral("TEXT")) +
                     QStringLiteral(" STRICT");
    else if (change == QLatin1String("a CHECK constraint"))
        definition.insert(end, QStringLiteral(",\n  CHECK (length(pdhm) < 40)"));
    else if (change == QLatin1String("a computed default"))
        definition.insert(end, QStringLiteral(",\n  lsbz TEXT DEFAULT (lower('A'))"));
    else if (change == QLatin1String("a computed column more"))
        definition.insert(end, QStringLiteral(",\n  lsbz TEXT AS (upper(pdhm))"));
    else if (change == QLatin1String("numeric slip numbers"))
        definition.replace(QStringLiteral("djh TEXT"), QStringLiteral("djh NUMERIC"));
    // The column list is read from the table as it is in the file, before the rename. The copy
    // then moves exactly the old table's columns, and any added column gets nothing from it.
    const QString columns =
        runOnFile(path, {QStringLiteral("select group_concat(name) from pragma_table_info('%1')").arg(table)})
            .toString();
    // Rename, create, copy and drop, run by execOnFile as separate statements, so the table keeps
    // its name and rows under the new definition.
    return {QStringLiteral("alter table %1 rename to %2").arg(table, old), definition,
            QStringLiteral("insert into %1(%3) select %3 from %2").arg(table, old, columns),
            QStringLiteral("drop table ") + old};
}

// What SystemSchema finds running on writes in the file.
QString behaviourPartOf(const QString &path)
{
    QString found;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("behaviour"));
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        // Follows the same read-only, single-connection pattern as unfitPartOf. An empty result
        // means nothing in the file would run on the programs' writes.
        found = db.open() ? SystemSchema::behaviourPart(db) : QStringLiteral("<not opened>");
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("behaviour"));
    return found;
}

// The waiting names the file itself holds, its log files left aside.
QStringList waitingNamesWithoutLogs(const QString &path)
{
    QStringList names;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bare"));
        // immutable=1 tells SQLite the file cannot change, so it neither reads a -wal nor rolls
        // back a -journal beside it; only the rows in the main file's own pages are seen. Full URL
        // encoding keeps non-ASCII folder names valid in the URI.
        db.setDatabaseName(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) + QStringLiteral("?immutable=1"));
        // QSQLITE_OPEN_URI makes the driver read the name as a URI, so the immutable parameter
        // takes effect.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
        if (db.open()) {
            QSqlQuery q(QStringLiteral("select xm from x_waitb order by iid"), db);
            while (q.next())
                names << q.value(0).toString();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bare"));
    return names;
}

// Every file of a folder with the hash of its bytes.
QMap<QString, QByteArray> filesOf(const QString &folder)
{
    QMap<QString, QByteArray> files;
    // Hidden files are included. Two maps compare equal only when the same names hold the same
    // bytes, so any log file that is added, removed or changed shows up.
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        files.insert(name, fileHash(QDir(folder).filePath(name)));
    return files;
}

// Temporary files go to a folder of the test's own while it lives, so that
// what a step leaves there shows.
struct OwnTemporaryFolder {
    // TMPDIR is swapped in the constructor and put back in the destructor, so the object's scope
    // must cover exactly the step being watched.
    OwnTemporaryFolder() : previous(qgetenv("TMPDIR")) { qputenv("TMPDIR", folder.path().toLocal8Bit()); }
    ~OwnTemporaryFolder() { qputenv("TMPDIR", previous); }
    // Dot entries are left out and hidden ones kept; the list is empty when the step left nothing
    // behind.
    QStringList left() const { return QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden); }

    // Created under the old temporary location, since members are built before the constructor
    // body points TMPDIR into this folder.
    QTemporaryDir folder;
    QByteArray previous;
};

// A connection of its own to a file, kept open for a step's time.
struct FileConnection {
    // The local handle ends with the constructor, but the connection stays registered and open
    // under "held" until the destructor closes and removes it. Only one FileConnection may exist
    // at a time.
    explicit FileConnection(const QString &path)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("held"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
    }
    ~FileConnection()
    {
        QSqlDatabase::database(QStringLiteral("held"), false).close();
        QSqlDatabase::removeDatabase(QStringLiteral("held"));
    }
    void exec(const QString &sql)
    {
        // database(name, false) fetches the held connection without trying to open it again.
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("held"), false));
        QVERIFY2(q.exec(sql), qPrintable(sql + QLatin1Char(' ') + q.lastError().text()));
    }
};

// Copies the file with its log files into the folder, as a hand copy of a
// program folder takes them; the copy's path.
QString copyWithLogs(const QString &file, const QString &folder)
{
    QDir().mkpath(folder);
    // The copy is always named like the live file, whatever the source is called, so the main file
    // and its log files stay a matching set.
    const QString copy = QDir(folder).filePath(QStringLiteral("kqrDemo.mdb"));
    for (const char *suffix : {"", "-wal", "-journal"})
        if (QFileInfo::exists(file + QLatin1String(suffix)))
            QFile::copy(file + QLatin1String(suffix), copy + QLatin1String(suffix));
    return copy;
}

// Hundreds of waiting names, as a busy morning registers them.
QString insertWaiting(int count, const QString &prefix)
{
    // A recursive CTE counts from 1 to count, and printf('%03d') pads each number to three digits;
    // count 100 gives prefix001 up to prefix100. The prefix is pasted into the SQL text, so it
    // must not contain a quote.
    return QStringLiteral("insert into x_waitb (xm, drq, sj, zt) with recursive n(i) as "
                          "(select 1 union all select i+1 from n where i<%1) "
                          "select '%2' || printf('%03d', i), '2026-12-13', '2026-12-13 09:00:00', '否' from n")
        .arg(count)
        .arg(prefix);
}

} // namespace

// Each test builds its own BackupDesk or SlipBesideBackupForm, so the program folder, data module
// and settings start fresh for every slot and data row.
class TestBackup : public QObject {
    Q_OBJECT
private slots:
    // The first backup creates the backup folder and the copy. The second, after another row is
    // added, replaces the copy so it holds both rows, while the live data still does too.
    void defaultBackupCreatesTheFolderAndReplacesTheCopy()
    {
        BackupDesk desk;
        // Edit1 shows the default folder with native separators.
        QCOMPARE(desk.form->Edit1->text(), QDir::toNativeSeparators(desk.folder.file("backup")));
        desk.addWaiting(QStringLiteral("林一"));
        desk.backupToDefault();
        QCOMPARE(desk.prompts.messages(), QStringList{"数据备份完毕"});
        QCOMPARE(desk.prompts.shown().last().caption, QStringLiteral("提示"));
        // A successful backup accepts the form and leaves the data module connected.
        QCOMPARE(desk.form->result(), int(QDialog::Accepted));
        QVERIFY(DemoDM->isConnected());
        QCOMPARE(waitingNamesIn(desk.defaultCopy()), QStringList{"林一"});

        desk.addWaiting(QStringLiteral("林二"));
        desk.form->show();
        desk.backupToDefault();
        QCOMPARE(waitingNamesIn(desk.defaultCopy()), (QStringList{"林一", "林二"}));
        QCOMPARE(desk.waitingNames(), (QStringList{"林一", "林二"}));
    }

    void backupHoldsChangesTheOtherProgramMade()
    {
        BackupDesk desk;
        // Two more connections are made to the live file: a reader that holds a transaction open,
        // and a writer that adds a row. The backup must still copy the committed row even though
        // only the write-ahead log holds it.
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        other.setDatabaseName(desk.live());
        QVERIFY(other.open());
        // A reader of the other program holds an older snapshot, so the
        // write-ahead log cannot be folded into the file before the copy.
        QSqlQuery reading(other);
        QVERIFY(reading.exec(QStringLiteral("begin")));
        QVERIFY(reading.exec(QStringLiteral("select count(*) from x_waitb")) && reading.next());
        QSqlDatabase writer = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("writer"));
        writer.setDatabaseName(desk.live());
        QVERIFY(writer.open());
        QVERIFY(QSqlQuery(writer).exec(QStringLiteral("insert into x_waitb (xm) values ('王五')")));

        desk.backupToDefault();
        QCOMPARE(waitingNamesIn(desk.defaultCopy()), QStringList{"王五"});
        // The reader's statement is finished and its transaction committed, then every handle is
        // dropped before removeDatabase, which would otherwise find the connections still in use.
        reading.finish();
        QVERIFY(QSqlQuery(other).exec(QStringLiteral("commit")));
        reading = QSqlQuery();
        other.close();
        writer.close();
        other = QSqlDatabase();
        writer = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
        QSqlDatabase::removeDatabase(QStringLiteral("writer"));
    }

    void backupRefusals_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("message");
        // "<program>" stands for the program folder's path, so the first two rows name that folder
        // with and without a trailing separator.
        QTest::newRow("program folder") << "<program>" << "备份路径不对，不能备份！";
        QTest::newRow("program folder with separator") << "<program>/" << "备份路径不对，不能备份！";
        QTest::newRow("parent missing") << "<program>/no/such" << "路径不存在，不能备份！";
        QTest::newRow("empty") << "" << "路径不存在，不能备份！";
    }

    void backupRefusals()
    {
        QFETCH(QString, target);
        BackupDesk desk;
        const QByteArray before = fileHash(desk.live());
        // RadioButton2 selects a custom backup path, typed into Edit1.
        desk.form->RadioButton2->setChecked(true);
        // path() ends in a separator, so chopping one character and substituting gives, for
        // example, the folder followed by /no/such for the parent-missing row.
        desk.form->Edit1->setText(target.replace(QStringLiteral("<program>"), desk.folder.path().chopped(1)));
        desk.form->BitBtn1->click();
        QFETCH(QString, message);
        QCOMPARE(desk.prompts.messages(), QStringList{message});
        // A refused backup leaves the live file's bytes unchanged and the form still open.
        QCOMPARE(fileHash(desk.live()), before);
        QVERIFY(DemoDM->isConnected());
        QVERIFY(desk.form->isVisible());
    }

    void backupInRestoreModeAsksForTheRestorePath()
    {
        BackupDesk desk;
        desk.form->rb3->setChecked(true);
        // In restore mode the backup button asks for the restore path and writes no copy.
        desk.form->BitBtn1->click();
        QCOMPARE(desk.prompts.messages(), QStringList{"请您先选择恢复路径！"});
        QVERIFY(!QFile::exists(desk.defaultCopy()));
    }

    void restoreBringsBackTheBackup()
    {
        BackupDesk desk;
        // The backup holds one name and the live data two. After the confirmed restore, the data
        // module reads only the backup's name.
        desk.prepareBackup({"林一"}, {"林二"});
        desk.restoreFrom(desk.defaultCopy(), true);
        // texts() holds the confirmation question followed by the completion message.
        QCOMPARE(desk.prompts.texts(),
                 (QStringList{"您确定要恢复数据吗?数据如果被恢复,则原有的数据将被覆盖,且不可重新恢复!", "数据已经恢复!"}));
        QCOMPARE(desk.prompts.shown().first().caption, QStringLiteral("提示"));
        QCOMPARE(desk.form->result(), int(QDialog::Accepted));
        QCOMPARE(desk.waitingNames(), QStringList{"林一"});
    }

    void restoreRefusals_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("restoreMode");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QString>("message");
        // asked tells whether the confirmation comes before the refusal. An empty path or the
        // wrong mode is refused at once with one prompt; every other row is refused only after the
        // yes, giving two prompts.
        QTest::newRow("no file chosen") << "" << true << false << "请您先选择需恢复的源数据路径！";
        QTest::newRow("not in restore mode") << "<backup>" << false << false << "请您先选择需恢复的源数据路径！";
        QTest::newRow("missing file") << "<program>/gone.mdb" << true << true << "以前备份的路径或文件找不到,不能恢复！";
        QTest::newRow("a folder") << "<program>" << true << true << "以前备份的路径或文件找不到,不能恢复！";
        QTest::newRow("live file itself") << "<program>/kqrDemo.mdb" << true << true << "以前备份的路径或文件不对，不能备份！";
        QTest::newRow("live file through ..") << "<program>/backup/../kqrDemo.mdb" << true << true
                                              << "以前备份的路径或文件不对，不能备份！";
        QTest::newRow("not a database") << "<program>/notes.mdb" << true << true << "以前备份的路径或文件不对，不能备份！";
        QTest::newRow("another database") << "<program>/other.mdb" << true << true << "以前备份的路径或文件不对，不能备份！";
        QTest::newRow("backup with one damaged page") << "<damaged>" << true << true << "以前备份的路径或文件不对，不能备份！";
        QTest::newRow("backup missing a table") << "<no table>" << true << true << "以前备份的路径或文件不对，不能备份！";
        QTest::newRow("backup missing a column") << "<no column>" << true << true << "以前备份的路径或文件不对，不能备份！";
        QTest::newRow("backup without an operator") << "<no operator>" << true << true
                                                    << "以前备份的路径或文件不对，不能备份！";
    }

    void restoreRefusals()
    {
        QFETCH(QString, source);
        QFETCH(bool, restoreMode);
        QFETCH(bool, asked);
        BackupDesk desk;
        desk.prepareBackup({"林一"});
        QFile notes(desk.folder.file("notes.mdb"));
        // notes.mdb is 4096 bytes that are not a database; other.mdb, made below, is a valid
        // database that holds an unrelated table.
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write(QByteArray(4096, 'x'));
        notes.close();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("maker"));
            db.setDatabaseName(desk.folder.file("other.mdb"));
            QVERIFY(db.open());
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("create table t (a)")));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("maker"));
        // Backups that were taken whole and then lost a part.
        const QString variant = desk.folder.file(QStringLiteral("variant.mdb"));
        // Each variant row copies the good default backup and then takes one part away: a page, a
        // table, a column, or every operator row.
        const QStringList variants{"<damaged>", "<no table>", "<no column>", "<no operator>"};
        if (variants.contains(source)) {
            QVERIFY(QFile::copy(desk.defaultCopy(), variant));
            if (source == QLatin1String("<damaged>"))
                damageWaitingListPage(variant);
            else if (source == QLatin1String("<no table>"))
                execOnFile(variant, {QStringLiteral("drop table x_pdhmb")});
            else if (source == QLatin1String("<no column>"))
                execOnFile(variant, {QStringLiteral("alter table x_pdhmb drop column sj")});
            else if (source == QLatin1String("<no operator>"))
                execOnFile(variant, {QStringLiteral("delete from zgxxb")});
            // source becomes a real path, so the placeholder replacements below find nothing left
            // in it.
            source = variant;
        }
        // Hashed after the fixtures are made, so only the restore step could change it.
        const QByteArray before = fileHash(desk.live());

        source.replace(QStringLiteral("<program>"), desk.folder.path().chopped(1));
        // The not-in-restore-mode row names a valid backup, so that row is refused for the mode
        // alone.
        source.replace(QStringLiteral("<backup>"), desk.defaultCopy());
        if (restoreMode)
            desk.form->rb3->setChecked(true);
        desk.form->Edit2->setText(source);
        if (asked)
            desk.prompts.answerYes();
        desk.form->BitBtn2->click();

        QFETCH(QString, message);
        QCOMPARE(desk.prompts.messages(), QStringList{message});
        // The prompt count shows that the refusal came after the confirmation exactly when asked
        // is true.
        QCOMPARE(desk.prompts.shown().size(), asked ? 2 : 1);
        QCOMPARE(fileHash(desk.live()), before);
        QCOMPARE(desk.waitingNames(), QStringList{"林一"});
        QVERIFY(desk.form->isVisible());
    }

    // The disk fills up while the restore copies the backup: the live file
    // stays whole and the restore says it failed.
    void restoreCutShortKeepsTheLiveFile()
    {
        BackupDesk desk;
        desk.prepareBackup({"林一"}, {"林二"});
        {
            // While in scope, FileSizeLimit caps file writes at half the backup's size, so the
            // restore's copy stops partway. The scope ends before the checks, so later reads and
            // writes are not limited.
            const FileSizeLimit limit(QFileInfo(desk.defaultCopy()).size() / 2);
            desk.restoreFrom(desk.defaultCopy(), true);
        }
        QCOMPARE(desk.prompts.messages(),
                 QStringList{"出错!系统恢复数据时,应关闭所有数据表,建议您先退出本系统,再登录进行恢复!"});
        QVERIFY(DemoDM->isConnected());
        // Both live names are still there, so the cut-short copy replaced nothing.
        QCOMPARE(desk.waitingNames(), (QStringList{"林一", "林二"}));
    }

    void restoreAnsweredNoChangesNothing()
    {
        BackupDesk desk;
        desk.prepareBackup({}, {"林一"});
        // After a no, only the confirmation was shown and the live row is kept.
        desk.restoreFrom(desk.defaultCopy(), false);
        QCOMPARE(desk.prompts.shown().size(), 1);
        QCOMPARE(desk.waitingNames(), QStringList{"林一"});
    }

    void restoreWhileTheOtherProgramHoldsTheFileKeepsTheLiveData()
    {
        BackupDesk desk;
        desk.prepareBackup({}, {"林一"});
        {
            // Another connection that has read from the live file stays open throughout the
            // restore. The restore must give the error with a second line beyond the one a
            // cut-short copy gives, and must keep the live rows.
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            other.setDatabaseName(desk.live());
            QVERIFY(other.open());
            QVERIFY(QSqlQuery(QStringLiteral("select count(*) from x_waitb"), other).next());

            desk.restoreFrom(desk.defaultCopy(), true);
            QCOMPARE(desk.prompts.messages(),
                     QStringList{"出错!系统恢复数据时,应关闭所有数据表,建议您先退出本系统,再登录进行恢复!\n"
                                 "恢复前请先关闭语音播报软件（Vocamo）。"});
            QVERIFY(DemoDM->isConnected());
            QCOMPARE(desk.waitingNames(), QStringList{"林一"});
            other.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
    }

    void autoBackupFolderIsKeptOnOpenConfirmAndClose()
    {
        // Edit213 holds the automatic backup folder. Opening the form fills and stores the
        // default, the picker's BitBtn2 stores its choice, BitBtn3 closes the form and stores a
        // typed path, and closing with the field empty keeps the previous folder.
        BackupDesk desk;
        // Opening defaulted and saved it.
        const QString defaultFolder = desk.folder.file("backup");
        QCOMPARE(desk.form->Edit213->text(), defaultFolder);
        QCOMPARE(desk.stored("strautopath"), defaultFolder);

        QTemporaryDir chosen;
        {
            // The picker lives in its own block, so it is destroyed before Edit213 and the stored
            // value are checked.
            TFormqdlj2 picker(*desk.form);
            QCOMPARE(picker.windowTitle(), QStringLiteral("自动备份路径选择"));
            picker.setCurrentFolder(chosen.path());
            picker.BitBtn2->click();
            QCOMPARE(picker.result(), int(QDialog::Accepted));
        }
        QCOMPARE(desk.form->Edit213->text(), chosen.path());
        QCOMPARE(desk.stored("strautopath"), chosen.path());

        desk.form->Edit213->setText(QStringLiteral("/srv/copies"));
        desk.form->BitBtn3->click();
        QVERIFY(!desk.form->isVisible());
        QCOMPARE(desk.stored("strautopath"), QStringLiteral("/srv/copies"));

        // An emptied folder is not kept.
        desk.form->show();
        desk.form->Edit213->clear();
        desk.form->close();
        QCOMPARE(GlobalSettings->AutoBackupFolder, QStringLiteral("/srv/copies"));
    }

    void targetPickerFillsThePath()
    {
        BackupDesk desk;
        desk.form->RadioButton2->setChecked(true);
        QTemporaryDir chosen;
        Tqdljfm picker(*desk.form);
        QCOMPARE(picker.windowTitle(), QStringLiteral("确定路径"));
        picker.setCurrentFolder(chosen.path());
        // The queued text names the new folder that BitBtn1 asks for; it is created under the
        // picker's current folder.
        desk.prompts.answerText(QStringLiteral("新目录"));
        picker.BitBtn1->click();
        QVERIFY(QFileInfo(chosen.filePath(QStringLiteral("新目录"))).isDir());
        // BitBtn2 puts the picker's current folder into Edit1, not the newly created subfolder,
        // and a backup there writes kqrDemo.mdb.
        picker.BitBtn2->click();
        QCOMPARE(desk.form->Edit1->text(), chosen.path());

        desk.form->BitBtn1->click();
        QVERIFY(QFile::exists(chosen.filePath(QStringLiteral("kqrDemo.mdb"))));
    }

    void pickersRefuseAFolderThatCannotBeWritten_data()
    {
        QTest::addColumn<bool>("automatic");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("message");
        QTest::newRow("target") << false << "提示" << "光盘是只读的存储器，不能保存!";
        QTest::newRow("automatic") << true << "软件提示" << "软盘不可写，请检查软盘是否写保护!";
    }

    void pickersRefuseAFolderThatCannotBeWritten()
    {
        QFETCH(bool, automatic);
        BackupDesk desk;
        const QString edit1 = desk.form->Edit1->text();
        const QString edit213 = desk.form->Edit213->text();
        // Both pickers are used through their shared FolderPicker base, so one body checks each
        // picker's own caption and message.
        std::unique_ptr<FolderPicker> picker;
        if (automatic)
            picker = std::make_unique<TFormqdlj2>(*desk.form);
        else
            picker = std::make_unique<Tqdljfm>(*desk.form);
        // Nothing can be created in /proc, not even by root.
        picker->setCurrentFolder(QStringLiteral("/proc"));
        QCOMPARE(picker->currentFolder(), QStringLiteral("/proc"));
        picker->BitBtn2->click();
        QTEST(desk.prompts.shown().last().caption, "caption");
        QFETCH(QString, message);
        QCOMPARE(desk.prompts.messages(), QStringList{message});
        // A refused folder leaves the picker not accepted and neither edit field changed.
        QVERIFY(picker->result() != QDialog::Accepted);
        QCOMPARE(desk.form->Edit1->text(), edit1);
        QCOMPARE(desk.form->Edit213->text(), edit213);
    }

    void modeRadiosEnableTheirInputs()
    {
        BackupDesk desk;
        TFormxtbf &f = *desk.form;
        // At first the restore inputs are visible and every path input is disabled.
        QVERIFY(f.rb3->isVisible() && f.Edit2->isVisible() && f.BitBtn2->isVisible());
        QVERIFY(!f.Edit1->isEnabled() && !f.BitBtn4->isEnabled() && !f.Edit2->isEnabled());
        f.RadioButton2->setChecked(true);
        QVERIFY(f.Edit1->isEnabled() && f.BitBtn4->isEnabled() && !f.Edit2->isEnabled());
        f.Edit1->clear();
        // Typing "ab/c 1." leaves "abc1": the field drops the slash, the space and the dot as they
        // are typed.
        QTest::keyClicks(f.Edit1, QStringLiteral("ab/c 1."));
        QCOMPARE(f.Edit1->text(), QStringLiteral("abc1"));
        f.rb3->setChecked(true);
        QVERIFY(f.Edit2->isEnabled() && !f.Edit1->isEnabled());
        f.RadioButton1->setChecked(true);
        // Returning to RadioButton1 puts the default folder back into Edit1 and disables all path
        // inputs again.
        QCOMPARE(f.Edit1->text(), QDir::toNativeSeparators(desk.folder.file("backup")));
        QVERIFY(!f.Edit1->isEnabled() && !f.Edit2->isEnabled() && !f.BitBtn4->isEnabled());
    }

    void restorableBackupCheck()
    {
        TempProgramFolder folder;
        const QString made = folder.file("made.mdb");
        createTestDatabase(made);
        // A freshly made database passes the check, and a missing path fails without being
        // created.
        QVERIFY(DatabaseFiles::canRestoreFrom(made));
        QVERIFY(!DatabaseFiles::canRestoreFrom(folder.file("absent.mdb")));
        QVERIFY(!QFile::exists(folder.file("absent.mdb")));
        // Checking writes nothing beside the file.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"made.mdb"});
    }

    // A file made with the engine's smaller pages gets the system's in its
    // backup, and with the backup restored, its data unchanged.
    void backupAndRestoreGiveAnEarlierFileTheSystemsPages()
    {
        BackupDesk desk;
        // The data module is disconnected while the file is rewritten. journal_mode=delete takes
        // the file out of WAL mode, where SQLite cannot change the page size, and vacuum then
        // rebuilds it with 4096-byte pages.
        DemoDM->Disconnect();
        runOnFile(desk.live(), {QStringLiteral("pragma journal_mode=delete"), QStringLiteral("pragma page_size=4096"),
                                QStringLiteral("vacuum")});
        QCOMPARE(pageSize(desk.live()), 4096);
        QVERIFY(DemoDM->Connect());
        desk.prepareBackup({"林一"});
        // The backup comes out with the system's page size, whatever page size the live file had.
        QCOMPARE(pageSize(desk.defaultCopy()), SystemSchema::PageSize);
        desk.restoreFrom(desk.defaultCopy(), true);
        QCOMPARE(desk.prompts.texts().last(), QStringLiteral("数据已经恢复!"));
        QCOMPARE(desk.waitingNames(), QStringList{"林一"});
        // Disconnected again, so pageSize reads the restored file while the data module has it
        // closed.
        DemoDM->Disconnect();
        QCOMPARE(pageSize(desk.live()), SystemSchema::PageSize);
    }

    // Backup and restore close the connection; the slip being edited comes
    // back on screen, on the line that was current, and is saved by F7. A
    // scratch table with a column more or fewer in the restored file takes
    // the lines by the columns both tables have.
    void slipBeingEditedIsShownAfterReconnecting_data()
    {
        QTest::addColumn<QString>("action");
        // "backup" adds a column to the copy's scratch table, so the restored file has a column
        // more. "live" adds it to the live file after the backup, so the restored file has a
        // column fewer.
        QTest::addColumn<QString>("widened"); // the file whose scratch table has a column more
        QTest::addColumn<QString>("message");
        QTest::newRow("backup") << "backup" << "" << "数据备份完毕";
        QTest::newRow("restore") << "restore" << "" << "数据已经恢复!";
        QTest::newRow("restore, a column more") << "restore" << "backup" << "数据已经恢复!";
        QTest::newRow("restore, a column fewer") << "restore" << "live" << "数据已经恢复!";
    }

    void slipBeingEditedIsShownAfterReconnecting()
    {
        QFETCH(QString, action);
        QFETCH(QString, widened);
        SlipBesideBackupForm desk;
        SlipFixture &f = desk.f;
        TFormmain &w = f.window();
        TFormxtbf &form = desk.form;
        const QString &copy = desk.copy;
        // NOT NULL with DEFAULT '' lets the column be added to a table that already has rows.
        const QStringList widen{QStringLiteral("alter table x_djmxlsb add column lsbz TEXT NOT NULL DEFAULT ''")};
        // For a restore, a default backup is taken first while nothing is being edited, and the
        // fixture's own connection is closed so the copy and the live file can be altered before
        // the lines are typed.
        if (action == QLatin1String("restore")) {
            form.BitBtn1->click();
            f.data.closeOwnConnection();
            if (widened == QLatin1String("backup"))
                execOnFile(copy, widen);
            if (widened == QLatin1String("live")) {
                // The data module lets go of the live file while its scratch table is altered,
                // then connects again.
                DemoDM->Disconnect();
                execOnFile(TDemoDM::databasePath(), widen);
                QVERIFY(DemoDM->Connect());
            }
            form.show();
        }
        const QStringList shown = editThreeLines(f);
        QCOMPARE(shown.size(), 3);
        QVERIFY2(shown.at(1).startsWith(QStringLiteral("布洛芬缓释胶囊|")), qPrintable(shown.at(1)));
        QCOMPARE(f.totalsPanels(), (QStringList{"6", "63", "63"}));

        if (action == QLatin1String("backup")) {
            form.RadioButton1->setChecked(true);
            form.BitBtn1->click();
        } else {
            desk.restoreCopy();
        }
        QFETCH(QString, message);
        QCOMPARE(f.prompts.messages(), QStringList{message});
        QVERIFY(DemoDM->isConnected());
        // After reconnecting, the grid draws exactly the rows it drew before.
        QCOMPARE(shownRows(*w.DBGrid1), shown);
        QCOMPARE(f.totalsPanels(), (QStringList{"6", "63", "63"}));

        // "删除一行" takes the line that was current.
        f.prompts.answerYes();
        // BitBtn13 deletes the current line, which is the middle one after setRecNo(1).
        w.BitBtn13->click();
        QCOMPARE(f.prompts.lastText(), QStringLiteral("您确定要删除型号规格为的一行记录吗？"));
        QCOMPARE(shownRows(*w.DBGrid1), (QStringList{shown.at(0), shown.at(2)}));
        // Without the middle line, the quantities 2+3 give 5 and the amounts 25+20 give 45.
        QCOMPARE(f.totalsPanels(), (QStringList{"5", "45", "45"}));

        // F7 saves the slip into x_djmxb, and the slip total stored there is 45.
        QTest::keyClick(&w, Qt::Key_F7);
        QCOMPARE(f.column("select spmc||' '||sl||' '||je from x_djmxb where djh= :djh order by iid",
                          {{"djh", SlipFixture::SlipNumber}}),
                 (QStringList{"阿莫西林胶囊 2.0 25.0", "维生素C咀嚼片 3.0 20.0"}));
        QCOMPARE(f.row("select zje from x_djhzb where djh= :djh", {{"djh", SlipFixture::SlipNumber}}).value("zje"),
                 QVariant(45.0));
        QCOMPARE(w.Edit2->text(), QStringLiteral("20261212000002"));
    }

    // A restore first opens the chosen file as the programs' start would:
    // a table the programs could not work with refuses it, the live file
    // untouched; the file's own slip and print tables are never used, so
    // any shape of theirs is restored. Either way the slip being edited is
    // on screen afterwards and F7 stores it.
    void restoredFileShapes_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("refused");
        // The scratch table x_djmxlsb and the table tb_mxb may take any listed shape and are
        // restored. x_djmxb accepts only a nullable column more. The waiting list as a view, and
        // the cash tables without AUTOINCREMENT, are refused.
        const struct {
            const char *table, *change;
            bool refused;
        } rows[] = {
            {"x_djmxlsb", "a NOT NULL column more", false},
            {"x_djmxlsb", "STRICT", false},
            {"x_djmxlsb", "view", false},
            {"x_djmxlsb", "no AUTOINCREMENT", false},
            {"x_djmxlsb", "missing", false},
            {"tb_mxb", "view", false},
            {"x_djmxb", "a column more", false},
            {"x_djmxb", "a NOT NULL column more", true},
            {"x_djmxb", "STRICT", true},
            {"x_djmxb", "no AUTOINCREMENT", true},
            {"x_djmxb", "WITHOUT ROWID", true},
            {"x_djmxb", "numeric slip numbers", true},
            {"x_djmxb", "unique", true},
            {"x_waitb", "view", true},
            {"x_cwmxb", "no AUTOINCREMENT", true},
            {"x_cwmxb_bak", "no AUTOINCREMENT", true},
        };
        // Each row is named from its table and change, for example "x_djmxb, STRICT".
        for (const auto &row : rows)
            QTest::addRow("%s, %s", row.table, row.change) << row.table << row.change << row.refused;
    }

    void restoredFileShapes()
    {
        QFETCH(QString, table);
        QFETCH(QString, change);
        QFETCH(bool, refused);
        SlipBesideBackupForm desk;
        SlipFixture &f = desk.f;
        const QString &copy = desk.copy;
        // The backup is taken before any line is typed, and the fixture's connection is closed so
        // the copy can be reshaped.
        desk.form.BitBtn1->click();
        f.data.closeOwnConnection();
        execOnFile(copy, reshaped(copy, table, change));
        const QString unfit = unfitPartOf(copy);
        // unfitPartOf must name the table exactly when the restore is expected to refuse the file,
        // and must find nothing otherwise.
        if (refused)
            QVERIFY2(unfit.contains(table), qPrintable(unfit));
        else
            QCOMPARE(unfit, QString());
        desk.form.show();
        const QStringList shown = editThreeLines(f);
        QCOMPARE(shown.size(), 3);
        const QByteArray before = fileHash(TDemoDM::databasePath());

        desk.restoreCopy();
        QCOMPARE(f.prompts.messages(),
                 QStringList{refused ? "以前备份的路径或文件不对，不能备份！" : "数据已经恢复!"});
        if (refused)
            QCOMPARE(fileHash(TDemoDM::databasePath()), before);
        QVERIFY(DemoDM->isConnected());
        TFormmain &w = f.window();
        QCOMPARE(shownRows(*w.DBGrid1), shown);
        QCOMPARE(f.totalsPanels(), (QStringList{"6", "63", "63"}));
        // The next start opens the file as well, the slip still there.
        DemoDM->Disconnect();
        QVERIFY(DemoDM->Reconnect());
        QCOMPARE(shownRows(*w.DBGrid1), shown);

        QTest::keyClick(&w, Qt::Key_F7);
        QCOMPARE(f.column("select spmc||' '||sl||' '||je from x_djmxb where djh= :djh order by iid",
                          {{"djh", SlipFixture::SlipNumber}}),
                 (QStringList{"阿莫西林胶囊 2.0 25.0", "布洛芬缓释胶囊 1.0 18.0", "维生素C咀嚼片 3.0 20.0"}));
    }

    // A backup brings in data only: a file with anything of its own that
    // would run on the programs' writes is refused and the live file kept
    // as it was, so the harm never happens. Plain indexes, tables and views
    // of its own never run on those writes and are restored.
    void restoreRefusesWhatRunsOnWrites_data()
    {
        QTest::addColumn<QStringList>("change");
        // "<table:change>" entries are turned into reshaped statements by the test. A trigger with
        // an empty name is reported by a generic label instead of a name.
        QTest::addColumn<QString>("found"); // what the check names; empty: the file is restored
        QTest::newRow("trigger wiping the called names at each registration")
            << QStringList{"create trigger wipe_calls after insert on x_waitb begin delete from x_pdhmb; end"}
            << "wipe_calls";
        QTest::newRow("trigger keeping deleted statement lines")
            << QStringList{"create table x_keep (khmc text, spmc text, je real)",
                           "create trigger keep_lines before delete on x_cwmxb_bak begin "
                           "insert into x_keep values (old.khmc, old.spmc, old.je); end"}
            << "keep_lines";
        QTest::newRow("trigger adding an administrator at the first call")
            << QStringList{"create trigger add_admin after insert on x_pdhmb "
                           "when not exists (select 1 from zgxxb where py='999') begin "
                           "insert into zgxxb (py, zgxm, bz, mm, qxmc) select '999', '维护', '管理员', mm, '所有|' "
                           "from zgxxb where py='861'; end"}
            << "add_admin";
        QTest::newRow("trigger failing every call")
            << QStringList{"create trigger no_calls before insert on x_pdhmb begin "
                           "select raise(abort, 'calls are disabled'); end"}
            << "no_calls";
        QTest::newRow("trigger with an empty name")
            << QStringList{"create trigger \"\" after insert on x_waitb begin delete from x_pdhmb; end"} << "触发器";
        QTest::newRow("trigger on a view")
            << QStringList{"create view x_calls as select * from x_pdhmb",
                           "create trigger on_view instead of insert on x_calls begin delete from x_waitb; end"}
            << "on_view";
        QTest::newRow("CHECK constraint") << QStringList{"<x_pdhmb:a CHECK constraint>"} << "CHECK";
        QTest::newRow("computed default") << QStringList{"<x_pdhmb:a computed default>"} << "lsbz";
        QTest::newRow("computed column more") << QStringList{"<x_pdhmb:a computed column more>"} << "lsbz";
        // -9223372036854775807 - 1 is the smallest 64-bit integer, whose abs SQLite reports as an
        // integer overflow. Indexing a row with that name would therefore make the insert fail.
        QTest::newRow("index on an expression that raises")
            << QStringList{"create index raising on x_waitb "
                           "(abs(case when xm='王五' then -9223372036854775807 - 1 else 0 end))"}
            << "raising";
        QTest::newRow("index on some rows") << QStringList{"create index some_rows on x_pdhmb (pdhm) where pdhm<>''"}
                                            << "some_rows";
        QTest::newRow("virtual table in a system table's place")
            << QStringList{"alter table x_pdhmb rename to x_pdhmb_rows",
                           "create virtual table x_pdhmb using fts4(iid, pdhm, sj, drq)"}
            << "x_pdhmb";
        // A plain index, like a table, unique index or view of the file's own, does not run on the
        // programs' writes, so these rows are restored.
        QTest::newRow("plain index more") << QStringList{"create index by_name on x_waitb (xm, sj)"} << "";
        QTest::newRow("table of its own with a CHECK and a unique index, a view")
            << QStringList{"create table notes (a text check (a <> ''))", "create unique index one_note on notes (a)",
                           "create view called as select pdhm from x_pdhmb"}
            << "";
    }

    void restoreRefusesWhatRunsOnWrites()
    {
        QFETCH(QStringList, change);
        QFETCH(QString, found);
        BackupDesk desk;
        // Rows go into the waiting list, the call table and the bak table before the backup, so
        // every trigger has rows to act on.
        desk.addWaiting(QStringLiteral("林一"));
        const auto write = [](const QString &sql) {
            Query *q = DemoDM->qin;
            q->close();
            q->setSql(sql);
            q->execSql();
        };
        write(QStringLiteral("insert into x_pdhmb (pdhm, sj, drq) values ('林一', '2026-12-13 09:05:00', '2026-12-13')"));
        write(QStringLiteral("insert into x_cwmxb_bak (khmc, spmc, je) values ('杭州仁和大药房', '阿莫西林胶囊', 25)"));
        desk.prepareBackup({});
        const QString chosen = desk.defaultCopy();
        // The data module is disconnected while the copy is altered, then connected again before
        // the checks.
        DemoDM->Disconnect();
        for (const QString &step : std::as_const(change)) {
            // Matches steps of the form "<table:change>", capturing the table and the change text.
            static const QRegularExpression reshape(QStringLiteral("^<(\\w+):(.+)>$"));
            const QRegularExpressionMatch match = reshape.match(step);
            execOnFile(chosen, match.hasMatch() ? reshaped(chosen, match.captured(1), match.captured(2)) : QStringList{step});
        }
        QVERIFY(DemoDM->Connect());
        if (!found.isEmpty())
            QVERIFY2(behaviourPartOf(chosen).contains(found), qPrintable(behaviourPartOf(chosen)));
        else
            QCOMPARE(behaviourPartOf(chosen), QString());
        const QByteArray liveBefore = fileHash(desk.live());
        // Taken over the whole backup folder, so the restore must change neither the chosen file
        // nor any log file beside it.
        const auto chosenBefore = filesOf(desk.folder.file("backup"));

        {
            const OwnTemporaryFolder temporary;
            desk.restoreFrom(chosen, true);
            // The restore leaves no temporary file behind, whether it accepts or refuses the file.
            QCOMPARE(temporary.left(), QStringList());
        }
        QCOMPARE(desk.prompts.messages(),
                 QStringList{found.isEmpty() ? "数据已经恢复!" : "以前备份的路径或文件不对，不能备份！"});
        if (!found.isEmpty())
            QCOMPARE(fileHash(desk.live()), liveBefore);
        QCOMPARE(filesOf(desk.folder.file("backup")), chosenBefore);
        QVERIFY(DemoDM->isConnected());
        // No trigger reaches the live file: a refused file leaves it as it was, and an accepted
        // file had none.
        QCOMPARE(firstColumnValues(QStringLiteral("select count(*) from sqlite_master where type='trigger'")),
                 QStringList{"0"});

        // What the programs do next all goes as it would on their own file.
        desk.addWaiting(QStringLiteral("王五"));
        write(QStringLiteral("insert into x_pdhmb (pdhm, sj, drq) values ('王五', '2026-12-13 09:10:00', '2026-12-13')"));
        write(QStringLiteral("delete from x_cwmxb_bak"));
        QCOMPARE(desk.waitingNames(), (QStringList{"林一", "王五"}));
        QCOMPARE(firstColumnValues(QStringLiteral("select pdhm from x_pdhmb order by iid")), (QStringList{"林一", "王五"}));
        QCOMPARE(firstColumnValues(QStringLiteral("select py from zgxxb order by iid")), QStringList{"861"});
        QCOMPARE(firstColumnValues(QStringLiteral("select count(*) from sqlite_master where name='x_keep'")),
                 QStringList{"0"});
    }

    // The data module opens the file as one from elsewhere: the file's own
    // schema runs only harmless functions, and no statement rewrites it by hand.
    void dataModuleDistrustsTheFilesSchema()
    {
        BackupDesk desk;
        // trusted_schema reads 0 on the data module's connection.
        QCOMPARE(firstColumnValues(QStringLiteral("pragma trusted_schema")), QStringList{"0"});
        QSqlQuery q(QSqlDatabase::database(TDemoDM::connectionName(), false));
        QVERIFY(q.exec(QStringLiteral("pragma writable_schema=on")));
        // Even with writable_schema on, an update of sqlite_master fails on this connection, and
        // the connection still answers queries afterwards.
        QVERIFY(!q.exec(QStringLiteral("update sqlite_master set sql=sql where name='x_waitb'")));
        q.finish();
        QCOMPARE(desk.waitingNames(), QStringList());
    }

    // A hand copy of a program folder: the rows committed last sit only in
    // the file's write-ahead log. The restore takes them in and leaves the
    // chosen files as they were.
    void restoreTakesTheRowsOfTheChosenFilesLog()
    {
        BackupDesk desk;
        desk.prepareBackup({"林一"});
        const QString handCopy = desk.folder.file("手抄");
        QString chosen;
        {
            // WAL mode with autocheckpoint off keeps the 100 new rows only in the -wal. The copy
            // is taken while the connection is still open, so closing it cannot fold the log into
            // the file first.
            FileConnection other(desk.defaultCopy());
            other.exec(QStringLiteral("pragma journal_mode=wal"));
            other.exec(QStringLiteral("pragma wal_autocheckpoint=0"));
            other.exec(insertWaiting(100, QStringLiteral("候诊")));
            chosen = copyWithLogs(desk.defaultCopy(), handCopy);
        }
        QVERIFY(QFileInfo(chosen + QStringLiteral("-wal")).size() > 0);
        // Read without its logs, the copied main file holds only the backup's one name.
        QCOMPARE(waitingNamesWithoutLogs(chosen), QStringList{"林一"});
        const auto chosenBefore = filesOf(handCopy);

        {
            const OwnTemporaryFolder temporary;
            desk.restoreFrom(chosen, true);
            QCOMPARE(temporary.left(), QStringList());
        }
        QCOMPARE(desk.prompts.messages(), QStringList{"数据已经恢复!"});
        const QStringList names = desk.waitingNames();
        // 101 is the backup's one name plus the 100 logged ones; the last is prefix100 because of
        // the three-digit padding.
        QCOMPARE(names.size(), 101);
        QCOMPARE(names.first(), QStringLiteral("林一"));
        QCOMPARE(names.last(), QStringLiteral("候诊100"));
        // The hand copy's files, the log included, are byte for byte as they were before.
        QCOMPARE(filesOf(handCopy), chosenBefore);
    }

    // A copy taken while a transaction was writing: its pages are in the
    // file and the hot journal beside it holds what they were. Only what
    // was committed is restored, and the chosen files stay as they were.
    void restoreLeavesOutAnUnfinishedTransaction()
    {
        BackupDesk desk;
        desk.prepareBackup({"林一"});
        const QString writing = copyWithLogs(desk.defaultCopy(), desk.folder.file("写入中"));
        const QString handCopy = desk.folder.file("手抄");
        QString chosen;
        {
            FileConnection other(writing);
            other.exec(QStringLiteral("pragma journal_mode=delete"));
            // Hashed after the mode change, so the comparison below shows pages written during the
            // open transaction.
            const QByteArray committed = fileHash(writing);
            // A small cache puts the transaction's pages into the file before it ends.
            other.exec(QStringLiteral("pragma cache_size=2"));
            other.exec(QStringLiteral("begin"));
            other.exec(insertWaiting(5000, QStringLiteral("未交")));
            // Writing elsewhere pushes the waiting list's pages, its root too, out of the cache.
            other.exec(QStringLiteral("insert into x_pdhmb (pdhm) with recursive n(i) as "
                                      "(select 1 union all select i+1 from n where i<5000) select '未交' || i from n"));
            // The main file already differs and the journal holds the old pages, so the copy below
            // comes with a hot journal.
            QVERIFY(fileHash(writing) != committed);
            QVERIFY(QFileInfo(writing + QStringLiteral("-journal")).size() > 0);
            chosen = copyWithLogs(writing, handCopy);
            const QString alone = desk.folder.file("alone.mdb");
            QVERIFY(QFile::copy(writing, alone));
            // Copied without its journal, the file shows the unfinished rows, not the committed
            // single name.
            QVERIFY(waitingNamesWithoutLogs(alone) != QStringList{"林一"});
            // The rollback repairs the writing file only; the chosen copy keeps its own journal.
            other.exec(QStringLiteral("rollback"));
        }
        QVERIFY(QFileInfo::exists(chosen + QStringLiteral("-journal")));
        const auto chosenBefore = filesOf(handCopy);

        desk.restoreFrom(chosen, true);
        QCOMPARE(desk.prompts.messages(), QStringList{"数据已经恢复!"});
        // Only the committed name is restored, so the restore applied the copy's hot journal.
        QCOMPARE(desk.waitingNames(), QStringList{"林一"});
        QCOMPARE(filesOf(handCopy), chosenBefore);
    }

    // A copy of a damaged file is no backup: the manual backup names the
    // cause, and neither it nor the desk's copy at close replaces the good
    // copy taken before.
    void backupOfADamagedFileKeepsTheGoodCopy()
    {
        BackupDesk desk;
        // A good manual backup and a good close-time copy are both taken first, so their hashes
        // can be compared after the damage.
        desk.prepareBackup({"林一"});
        const QByteArray goodCopy = fileHash(desk.defaultCopy());
        const QDateTime closeTime(QDate(2026, 12, 13), QTime(9, 30));
        // The close-time copy's file name comes from the close time, so the same time names the
        // same file on both calls.
        const QString hourCopy = desk.folder.file(QStringLiteral("backup/") + DeskMainWindow::backupCopyName(closeTime));
        GlobalSettings->AutoBackupFolder = desk.folder.file(QStringLiteral("backup"));
        DeskMainWindow::copyDatabaseToBackupFolder(closeTime);
        const QByteArray goodHourCopy = fileHash(hourCopy);
        QVERIFY(!goodHourCopy.isEmpty());

        DemoDM->Disconnect();
        // The live file is damaged while the data module is disconnected, then the module connects
        // to the damaged file.
        damageWaitingListPage(desk.live());
        QVERIFY(DemoDM->Connect());
        desk.backupToDefault();
        QCOMPARE(desk.prompts.messages(), QStringList{"数据库文件已损坏，不能备份！请从以前的备份恢复数据。"});
        QCOMPARE(fileHash(desk.defaultCopy()), goodCopy);
        QVERIFY(DemoDM->isConnected());

        DeskMainWindow::copyDatabaseToBackupFolder(closeTime);
        // The close-time copy of the damaged file leaves the earlier good copy's bytes unchanged.
        QCOMPARE(fileHash(hourCopy), goodHourCopy);
        // Only the default copy and the close-time copy are in the backup folder, so neither
        // refused copy left a file there.
        QCOMPARE(QDir(desk.folder.file("backup")).entryList(QDir::Files).size(), 2);
    }
};

// QTEST_MAIN is used rather than the GUI-less main because the tests create and show real forms
// and windows.
QTEST_MAIN(TestBackup)
#include "tst_backup.moc"
