/*
 * Tests for saving a built customer statement into the history tables, listing, editing and
 * deleting saved statements, and checking that a deleted statement's text leaves the database file
 * and its write-ahead log. Each test makes a StatementWindowFixture, loads accounts data, drives
 * the window's buttons, grids and dialogs, answers its prompts through the fixture, and then
 * compares SQL results or prompt texts. The helpers in the anonymous namespace stand in for the
 * other program that shares the file. HeldRead holds a read transaction on a thread, and
 * OtherProgramRead runs it as a separate process that reports JSON lines through HelperProcess.
 * ShownWidgetWatch reacts to a window shown inside a modal wait. init fixes the clock and the
 * operator name, and cleanup sets them back and zeroes SelectedRowId.
 */
#include "accounts/StatementBuilder.h"
#include "accounts/ShownStatement.h"
#include "accounts/StatementHistory.h"
#include "accounts/cwskgl.h"
#include "accounts/xgcwdz.h"
#include "core/DataMod.h"
#include "core/DatabaseFiles.h"
#include "core/Pickdate.h"
#include "core/SystemSchema.h"
#include "core/LogEmptying.h"
#include "core/dckhxx.h"
#include "core/xtbf.h"
#include "platform/Clock.h"
#include "support/AccountsFixture.h"
#include "support/NextModal.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QSemaphore>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <QtTest>

namespace {

// The fixed time that init gives the clock. The date-button test expects its day, 2024-04-02, in
// the date edit, and the crash test passes that day to the deleting helper process.
const QDateTime Now(QDate(2024, 4, 2), QTime(9, 30));

// Every column but the row id and the sort date, with SQL's own quoting, so
// that Null and the empty text differ.
const QString LineColumns = QStringLiteral(
    "quote(khbh)||quote(khmc)||quote(drq)||quote(strdrq)||quote(djh)||quote(spmc)||quote(xhgg)||quote(dw)||"
    "quote(sl)||quote(dj)||quote(je)||quote(yfkje)||quote(qkje)||quote(bzsm)||quote(ksrq)||quote(jsrq)");
// The same SQL-quoted concatenation for the summary columns, so that a saved summary row can be
// compared with the scratch one as a single text.
const QString SummaryColumns = QStringLiteral(
    "quote(khbh)||quote(khmc)||quote(lxr)||quote(lxdh)||quote(czhm)||quote(ksrq)||quote(jsrq)||quote(sqje)||"
    "quote(bqxsje)||quote(bqfkje)||quote(bqjyje)||quote(dzrq)||quote(zdr)||quote(zdjh)||quote(bzsm)");

// Texts of one column of a grid, as shown.
QStringList gridColumn(KqrGrid *grid, int column)
{
    // Reads the model's display data, so the rows come in whatever order the grid's model holds at
    // the moment, not in table order.
    QStringList cells;
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        cells << grid->model()->index(row, column).data().toString();
    return cells;
}

// "khmc ksrq..jsrq" of every listed saved statement.
QStringList listedStatements(TFormcwskgl &form)
{
    QStringList listed;
    // Columns 1, 5 and 6 of the saved-statement grid are joined into entries such as "张三
    // 2024-01-01..2024-03-31". The three columns come from the same model, so they have the same
    // row count.
    const QStringList names = gridColumn(form.DBGridEh1, 1);
    const QStringList starts = gridColumn(form.DBGridEh1, 5);
    const QStringList ends = gridColumn(form.DBGridEh1, 6);
    for (int row = 0; row < names.size(); ++row)
        listed << names.at(row) + QLatin1Char(' ') + starts.at(row) + QStringLiteral("..") + ends.at(row);
    return listed;
}

// Queries the history page, by switching to it or, when it shows, by its button.
void queryHistory(TFormcwskgl &form, const QString &customer, const QString &from, const QString &to)
{
    form.Edit5->setText(customer);
    form.Edit6->setText(from);
    form.Edit7->setText(to);
    // Switching to the history page runs the query by itself. When the page already shows, setting
    // it again does not switch anything, so the query button is clicked instead.
    if (form.pgc->currentWidget() == form.TabSheet2)
        form.BitBtn10->click();
    else
        form.pgc->setCurrentWidget(form.TabSheet2);
}

// The saved statements of the first quarter and of February, both of 张三.
void saveNestedStatements(StatementWindowFixture &f)
{
    // Leaves two saved copies of 张三, with February inside the first quarter. This lets tests check
    // that each copy keeps only its own lines and that deleting one spares the other.
    f.accounts.load(AccountsData::WorkedExample);
    f.buildAndSave("张三", "2024-01-01", "2024-03-31");
    f.buildAndSave("张三", "2024-02-01", "2024-02-29");
    // Drops the prompts of both saves, so that a test sees only the prompts its own clicks cause.
    f.prompts.clear();
}

// Runs what the other program does meanwhile at the first report.
class OtherProgramMeanwhile final : public StatementProgress {
public:
    explicit OtherProgramMeanwhile(std::function<void()> writes) : m_writes(std::move(writes)) {}
    // The three progress numbers are ignored. Only the first call matters.
    void progress(int, int, int) override
    {
        // std::exchange empties m_writes before the writes run, so later progress reports do
        // nothing, and so does a report made during the writes themselves.
        if (m_writes)
            std::exchange(m_writes, nullptr)();
    }

private:
    std::function<void()> m_writes;
};

// Staged lines left on the program's connection: none once the copy is let go of.
const QString StagedRows = QStringLiteral(
    "select count(*) from pragma_database_list where name='x_cwmxb_bak_staging'");

// The bytes of the database file and its write-ahead log, as `strings` would search them.
QByteArray databaseBytes(const QString &folder)
{
    // A file that does not exist or cannot be opened is skipped. When no -wal file exists, only
    // the main file's bytes are returned. folder is joined directly to the name, so it must end
    // with a separator.
    QByteArray bytes;
    for (const QString &name : {QStringLiteral("kqrDemo.mdb"), QStringLiteral("kqrDemo.mdb-wal")}) {
        QFile file(folder + name);
        if (file.open(QIODevice::ReadOnly))
            bytes += file.readAll();
    }
    return bytes;
}

// Which of texts the bytes hold.
QStringList textsIn(const QByteArray &bytes, const QStringList &texts)
{
    // Searches for each text's UTF-8 bytes. The result keeps the order of texts, so a test can
    // compare it with the whole Deleted list.
    QStringList found;
    for (const QString &text : texts)
        if (bytes.contains(text.toUtf8()))
            found << text;
    return found;
}

// The other program inside a read of the file, on a thread of its own: it
// holds the snapshot of its first row until release(), or, once told that
// the program closes, until the closing program waits for it (the file's
// write lock is then held).
class HeldRead : public QThread {
public:
    // m_reading and m_release start at zero, so waitUntilReading blocks until run has taken its
    // snapshot, and the read waits until release().
    explicit HeldRead(QString path) : m_path(std::move(path)) {}
    ~HeldRead() override
    {
        // Releasing before wait() lets the thread leave its loop even when a failed check ended
        // the test before release() was called. Otherwise the destructor would wait for up to the
        // two-minute limit.
        release();
        wait();
    }
    void waitUntilReading() { m_reading.acquire(); }
    void release() { m_release.release(); }
    // Read by run on every 5 ms poll. Once it is set, each poll also tries for the write lock.
    void endWhenWaitedFor() { m_endWhenWaitedFor.storeRelease(1); }

protected:
    void run() override
    {
        {
            // Two connections to the same file. db holds the read, and probe only tests whether
            // another connection holds the write lock. The connection names are fixed, so only one
            // HeldRead can run at a time.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("heldread"));
            db.setDatabaseName(m_path);
            QSqlDatabase probe = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("heldprobe"));
            probe.setDatabaseName(m_path);
            // A busy timeout of zero makes the probe's begin immediate fail at once when the lock
            // is held, instead of waiting for it.
            probe.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
            if (db.open() && probe.open()) {
                QSqlQuery read(db);
                // A deferred begin takes no snapshot until the first read. The count below takes
                // it, and finish() only ends the statement: the snapshot stays until the commit.
                read.exec(QStringLiteral("begin"));
                read.exec(QStringLiteral("select count(*) from x_cwmxb_bak"));
                read.next();
                read.finish();
                // Released after the snapshot exists, so by the time waitUntilReading returns, the
                // pages of the read are pinned.
                m_reading.release();
                const QDeadlineTimer giveUp(120000);
                // Polls every 5 ms for release(). After two minutes it gives up and commits
                // anyway, so a test whose other side never answers still ends.
                while (!m_release.tryAcquire(1, 5) && !giveUp.hasExpired()) {
                    if (m_endWhenWaitedFor.loadAcquire() && writeLockHeld(probe))
                        break;
                }
                // Committing ends the read, which lets another connection checkpoint over the old
                // pages.
                read.exec(QStringLiteral("commit"));
            } else {
                // Released on a failed open as well, so waitUntilReading never blocks forever.
                m_reading.release();
            }
            // Both connections are closed, and their handles leave scope, before removeDatabase.
            // Qt warns that a connection is still in use when a handle is alive at removal.
            db.close();
            probe.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("heldread"));
        QSqlDatabase::removeDatabase(QStringLiteral("heldprobe"));
    }

private:
    // Tries to take the write lock itself. Any failure to begin counts as held. On success the
    // lock is rolled back at once, so the probe never keeps it.
    static bool writeLockHeld(QSqlDatabase &probe)
    {
        QSqlQuery write(probe);
        if (!write.exec(QStringLiteral("begin immediate")))
            return true;
        write.exec(QStringLiteral("rollback"));
        return false;
    }

    QString m_path;
    QSemaphore m_reading, m_release;
    QAtomicInt m_endWhenWaitedFor;
};

// A statement of that many lines of 欧阳明远 saved, its slips and receipts
// deleted and another customer's statement built: only the saved copy
// holds the texts Deleted.
void saveAStatementAndRemoveItsSources(StatementWindowFixture &f, int lines = 2000)
{
    // Only this customer's texts make up Deleted. The 李四 line, 复方甘草片, is the control text that has
    // to stay in the file.
    const QString customer = QStringLiteral("欧阳明远");
    // A failed QCOMPARE here returns only from this helper. The test then goes on with what was
    // set up.
    QCOMPARE(f.accounts.addSalesLines(customer, lines, "复方丹参滴丸", QDate(2024, 1, 5), 80), lines);
    f.accounts.load({"receipt 2024-02-20 300 欧阳明远付款 c=欧阳明远",
                     "line 2024-02-02 20240202000001 复方甘草片 70 c=李四"});
    f.buildAndSave(customer, "2024-01-01", "2024-03-31");
    // Removes the slips and receipts the statement was built from. Each delete has to hit at least
    // one row, so the saved copy is left as the only holder of these texts.
    for (const char *table : {"x_djmxb", "x_hkb"})
        QVERIFY(f.data.exec(QStringLiteral("delete from %1 where khmc= :khmc").arg(QLatin1String(table)),
                            {{"khmc", customer}}) > 0);
    // Rebuilding the scratch statement for 李四 overwrites 欧阳明远's scratch lines.
    f.build("李四", "2024-01-01", "2024-03-31");
    // Lists the saved statement, so that the delete button has it selected.
    queryHistory(f.form(), customer, "2024-01-01", "2024-03-31");
    f.prompts.clear();
}

// A helper program of the suite, a process of its own; reads the JSON lines it reports.
class HelperProcess {
public:
    HelperProcess(const char *program, const QStringList &arguments)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets a helper that makes widgets run without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_process.setProcessEnvironment(env);
        // The helper's stderr goes straight to the test's stderr. Only stdout is read, as report
        // lines.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(KQR_BINARY_DIR "/tests/") + QLatin1String(program), arguments);
    }
    ~HelperProcess()
    {
        // Closing stdin tells a helper that waits on input that no more commands come.
        m_process.closeWriteChannel();
        // A deadline for a hung helper only.
        if (!m_process.waitForFinished(60000))
            m_process.kill();
        m_process.waitForFinished();
    }

    // The next line it reports; empty when it ends or hangs first.
    QJsonObject nextReport()
    {
        const QDeadlineTimer giveUp(120000);
        // Waits for a whole line. It stops early when the process has ended or after two minutes.
        while (!m_process.canReadLine() && m_process.state() != QProcess::NotRunning && !giveUp.hasExpired())
            m_process.waitForReadyRead(int(std::max<qint64>(1, giveUp.remainingTime())));
        // With no line to read, readLine gives empty bytes and fromJson a null document. Its
        // object() is empty, so every value looked up in it is undefined.
        return QJsonDocument::fromJson(m_process.readLine()).object();
    }
    void tell(const QByteArray &line)
    {
        // Each command is one newline-ended line, and the write is flushed before returning so the
        // helper gets it at once.
        m_process.write(line + '\n');
        m_process.waitForBytesWritten();
    }
    // SIGKILL, as a crash or a power switch would end it.
    bool kill()
    {
        // true only if the process ended within a minute and Qt saw it end by a crash exit, the
        // status a kill gives.
        m_process.kill();
        return m_process.waitForFinished(60000) && m_process.exitStatus() == QProcess::CrashExit;
    }

private:
    QProcess m_process;
};

// The other program, a process of its own, inside one long read of the
// file; its connection stays open after the read, as the running
// program's does.
class OtherProgramRead {
public:
    // Starts the held_read helper on the database path. The helper's reports drive the methods
    // below.
    explicit OtherProgramRead(const QString &database) : m_helper("held_read", {database}) {}
    // The saved statement lines the read sees; -1 when it did not begin.
    int waitUntilReading()
    {
        const QJsonObject report = m_helper.nextReport();
        // Any other or empty report, such as one from a helper that failed to open the file, gives
        // -1.
        return report.value("event") == QLatin1String("reading") ? report.value("rows").toInt() : -1;
    }
    void end() { m_helper.tell("end"); }
    bool waitUntilEnded() { return m_helper.nextReport().value("event") == QLatin1String("ended"); }

private:
    HelperProcess m_helper;
};

// Runs react, with the widget, once a top-level widget of that object name
// has been shown: from the events of whatever loop runs then, even one that
// runs no timers.
class ShownWidgetWatch : public QObject {
public:
    ShownWidgetWatch(const QString &objectName, std::function<void(QWidget &)> react)
        : m_objectName(objectName), m_react(std::move(react))
    {
        // An application-wide filter sees the Show events of every object, including a window
        // shown inside a modal loop that the test cannot reach in any other way.
        qApp->installEventFilter(this);
    }
    ~ShownWidgetWatch() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        // Only a window's own Show event counts. m_react is emptied when it fires, so react runs
        // at most once per watch.
        if (event->type() == QEvent::Show && widget && widget->isWindow() && widget->objectName() == m_objectName &&
            m_react) {
            // After the show step that filled it in.
            QMetaObject::invokeMethod(
                this, [react = std::exchange(m_react, nullptr), shown = QPointer<QWidget>(widget)] {
                    if (shown)
                        react(*shown);
                },
                Qt::QueuedConnection);
        }
        // The event is never consumed, so the window shows as usual.
        return false;
    }

private:
    QString m_objectName;
    std::function<void(QWidget &)> m_react;
};

// The visible progress windows.
int visibleProgressWindows()
{
    int visible = 0;
    for (QWidget *widget : QApplication::topLevelWidgets())
        visible += widget->objectName() == QLatin1String("ReportProgress") && widget->isVisible();
    return visible;
}

// The texts of 欧阳明远's statement, which the tests expect to leave the files once the saved copy is
// deleted.
const QStringList Deleted{QStringLiteral("欧阳明远"), QStringLiteral("复方丹参滴丸"), QStringLiteral("20240105000001"),
                          QStringLiteral("欧阳明远付款")};

} // namespace

class TestStatementHistory : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // Every test starts at the same instant and with the same operator name, so dates and
        // names written by saves are the same on each run.
        Clock::setNow(Now);
        CurrentOperatorName = QStringLiteral("王会计");
    }
    void cleanup()
    {
        // A null date-time is set back into the clock, so later tests do not keep the fixed time.
        Clock::setNow(QDateTime());
        CurrentOperatorName.clear();
        SelectedRowId = 0;
    }

    // --- saving ---

    void saveCopiesTheBuiltStatementOnce()
    {
        // The worked example gives 张三 a statement of 10 lines for the first quarter.
        StatementWindowFixture f;
        f.accounts.load(AccountsData::WorkedExample);
        f.build("张三", "2024-01-01", "2024-03-31");
        TFormcwskgl &form = f.form();
        // Watches the bar, to check that it reached the line count and went back to 0.
        QSignalSpy bar(form.pgg1, &QProgressBar::valueChanged);
        f.prompts.answerYes();
        form.BitBtn3->click();
        QCOMPARE(f.prompts.shown().size(), 2);
        QCOMPARE(f.prompts.shown().at(0).kind, QStringLiteral("question"));
        QCOMPARE(f.prompts.shown().at(0).caption, QStringLiteral("询问"));
        QCOMPARE(f.prompts.shown().at(0).text, QStringLiteral("您确定要保存当前的对账数据吗？"));
        QCOMPARE(f.prompts.messages(), QStringList{"数据保存成功，可以到历史对账查询里查询！"});
        // 10 is the number of statement lines, so the bar got as far as the last line.
        QVERIFY(bar.contains(QVariantList{10}));
        QCOMPARE(form.pgg1->value(), 0);

        // The scratch lines in display order, by sort date and then id. The saved copy has to hold
        // the same lines in its own id order.
        const QStringList scratchLines = f.accounts.column("select " + LineColumns + " from x_cwmxb order by pxdrq, iid");
        QCOMPARE(scratchLines.size(), 10);
        QCOMPARE(f.accounts.column("select " + LineColumns + " from x_cwmxb_bak order by iid"), scratchLines);
        QCOMPARE(f.accounts.column("select " + SummaryColumns + " from x_cwhzb_bak"),
                 f.accounts.column("select " + SummaryColumns + " from x_cwhzb"));
        // The quote makes the empty text differ from Null, so this checks that the saved copy
        // holds an empty text there and not a missing value.
        QCOMPARE(f.accounts.column("select quote(zdjh) from x_cwhzb_bak"), QStringList{"''"});
        // Opening, two subtotals and the total carry no day; only two rows a balance.
        QCOMPARE(f.accounts.column("select count(*) from x_cwmxb_bak where drq is null"), QStringList{"4"});
        // Of the 10 lines, 8 carry no balance and 7 no quantity.
        QCOMPARE(f.accounts.column("select count(*) from x_cwmxb_bak where qkje is null"), QStringList{"8"});
        QCOMPARE(f.accounts.column("select count(*) from x_cwmxb_bak where sl is null"), QStringList{"7"});

        // Saving again replaces the copy.
        f.prompts.clear();
        f.prompts.answerYes();
        form.BitBtn3->click();
        QCOMPARE(f.prompts.messages(), QStringList{"数据保存成功，可以到历史对账查询里查询！"});
        // A second save leaves one summary, and lines equal to the first copy, so the old copy was
        // replaced and not added to.
        QCOMPARE(f.accounts.column("select count(*) from x_cwhzb_bak"), QStringList{"1"});
        QCOMPARE(f.accounts.column("select " + LineColumns + " from x_cwmxb_bak order by iid"), scratchLines);
    }

    void saveAfterAPageSwitchKeepsTheRowIdOrder()
    {
        StatementWindowFixture f;
        f.accounts.load(AccountsData::WorkedExample);
        f.build("张三", "2024-01-01", "2024-03-31");
        TFormcwskgl &form = f.form();
        form.pgc->setCurrentWidget(form.TabSheet2);
        // Switching to the history page and back resets the scratch query to row-id order.
        form.pgc->setCurrentWidget(form.TabSheet1);
        // A title-click sort of the grid is only what the grid shows.
        form.DBGridEh2->horizontalHeader()->sectionClicked(2);
        QCOMPARE(DemoDM->qcwhzbd->sortField(), QStringLiteral("spmc"));
        f.prompts.answerYes();
        form.BitBtn3->click();
        // The saved order follows the scratch rows' ids, not the sort the grid shows.
        QCOMPARE(f.accounts.column("select " + LineColumns + " from x_cwmxb_bak order by iid"),
                 f.accounts.column("select " + LineColumns + " from x_cwmxb order by iid"));
    }

    void saveStopsOrAsksNothing_data()
    {
        QTest::addColumn<bool>("built");
        QTest::addColumn<QString>("customer");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QStringList>("shown");
        // Without a built statement the button asks nothing at all.
        QTest::newRow("empty grid asks nothing") << false << "张三" << true << QStringList{};
        QTest::newRow("No stores nothing") << true << "张三" << false << QStringList{"您确定要保存当前的对账数据吗？"};
        // The empty customer is refused only after the question has been answered yes.
        QTest::newRow("empty customer edit")
            << true << "" << true << QStringList{"您确定要保存当前的对账数据吗？", "客户名称不能为空！"};
    }
    void saveStopsOrAsksNothing()
    {
        QFETCH(bool, built);
        QFETCH(QString, customer);
        QFETCH(bool, yes);
        QFETCH(QStringList, shown);
        StatementWindowFixture f;
        f.accounts.load(AccountsData::WorkedExample);
        TFormcwskgl &form = f.form();
        if (built)
            f.build("张三", "2024-01-01", "2024-03-31");
        form.Edit1->setText(customer);
        yes ? f.prompts.answerYes() : f.prompts.answerNo();
        form.BitBtn3->click();
        QCOMPARE(f.prompts.texts(), shown);
        // In every row, nothing reaches either history table.
        QCOMPARE(f.accounts.column("select count(*) from x_cwmxb_bak"), QStringList{"0"});
        QCOMPARE(f.accounts.column("select count(*) from x_cwhzb_bak"), QStringList{"0"});
    }

    void saveReplacesOnlyTheBuiltStatementsOwnCopy()
    {
        StatementWindowFixture f;
        f.accounts.load(AccountsData::WorkedExample);
        // Adds 李四's slip and receipt, so that 李四 has a statement of their own to save first.
        f.accounts.load({"line 2024-02-02 B1 G3 70 c=李四", "receipt 2024-02-20 30 R c=李四"});
        f.buildAndSave("李四", "2024-01-01", "2024-03-31");
        f.buildAndSave("张三", "2024-01-01", "2024-03-31");
        const QString savedB = "select iid from x_cwmxb_bak where khmc='李四' union all "
                               "select iid from x_cwhzb_bak where khmc='李四'";
        // The ids of 李四's saved rows before the second save of 张三.
        const QStringList before = f.accounts.column(savedB);
        const QStringList firstCopyOfA = f.accounts.column("select iid from x_cwhzb_bak where khmc='张三'");

        TFormcwskgl &form = f.form();
        // The edit names 李四 while the built statement is still 张三's. The save replaces 张三's copy
        // and leaves 李四's rows with the same ids.
        form.Edit1->setText("李四");
        f.prompts.clear();
        f.prompts.answerYes();
        form.BitBtn3->click();
        QCOMPARE(f.prompts.messages(), QStringList{"数据保存成功，可以到历史对账查询里查询！"});
        QCOMPARE(f.accounts.column(savedB), before);
        const QStringList copiesOfA = f.accounts.column("select iid from x_cwhzb_bak where khmc='张三'");
        QCOMPARE(copiesOfA.size(), 1);
        // A single copy of 张三 with another id shows that the old summary was deleted and a new one
        // inserted.
        QVERIFY(copiesOfA != firstCopyOfA);
        QCOMPARE(f.accounts.column("select count(*) from x_cwmxb_bak where khmc='张三'"), QStringList{"10"});
    }

    void failedSaveLeavesTheHistoryAsItWas()
    {
        StatementWindowFixture f;
        f.accounts.load(AccountsData::WorkedExample);
        f.buildAndSave("张三", "2024-01-01", "2024-03-31");
        const QString history = "select 'line '||iid from x_cwmxb_bak union all select 'summary '||iid from x_cwhzb_bak";
        const QStringList before = f.accounts.column(history);
        // Saves wait for the disk and zero freed pages again, whatever the save did.
        const QString settings = "select synchronous||'/'||secure_delete from pragma_synchronous, pragma_secure_delete";
        // synchronous 2 is FULL and secure_delete 1 is on, before and after the failed save.
        QCOMPARE(f.accounts.column(settings), QStringList{"2/1"});
        // The trigger makes the insert of the summary fail, which comes after the lines have been
        // written.
        f.data.exec("create trigger refuse_summary before insert on x_cwhzb_bak "
                    "begin select raise(abort, 'summary refused'); end");
        f.prompts.clear();
        f.prompts.answerYes();
        f.form().BitBtn3->click();
        QCOMPARE(f.prompts.messages().size(), 1);
        QVERIFY(f.prompts.messages().first().contains("summary refused"));
        // Same ids before and after, so the lines written before the summary failed were rolled
        // back with it.
        QCOMPARE(f.accounts.column(history), before);
        QCOMPARE(f.form().pgg1->value(), 0);
        // No staging schema is left attached after the failure.
        QCOMPARE(f.accounts.column(StagedRows), QStringList{"0"});
        QCOMPARE(f.accounts.column(settings), QStringList{"2/1"});
    }

    // The lines are saved with the values a copy line by line would write:
    // texts as text, days as a valid day or Null, amounts as numbers or Null.
    void saveWritesEachStoredValueAsTheLineCopyDid_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("saved");
        // Each row stores a raw value in one column of line A. The expected result is the quoted
        // value in the saved copy: a date with a time keeps only its day, an impossible day or
        // year 0 becomes NULL, 'abc' in an amount becomes 0.0, and a missing text becomes ''.
        QTest::newRow("day with a time") << "drq" << "'2024-01-05 10:30:00'" << "'2024-01-05'";
        QTest::newRow("day that does not exist") << "drq" << "'2024-02-30'" << "NULL";
        QTest::newRow("year 0") << "jsrq" << "'0000-01-01'" << "NULL";
        QTest::newRow("month without its 0") << "drq" << "'2024-1-05'" << "NULL";
        QTest::newRow("empty day") << "ksrq" << "''" << "NULL";
        QTest::newRow("amount that is no number") << "je" << "'abc'" << "0.0";
        QTest::newRow("whole amount") << "sl" << "3" << "3.0";
        QTest::newRow("no amount") << "dj" << "null" << "NULL";
        QTest::newRow("no text") << "bzsm" << "null" << "''";
    }
    void saveWritesEachStoredValueAsTheLineCopyDid()
    {
        QFETCH(QString, column);
        QFETCH(QString, stored);
        QFETCH(QString, saved);
        StatementWindowFixture f;
        f.accounts.load(AccountsData::WorkedExample);
        f.build("张三", "2024-01-01", "2024-03-31");
        // Exactly one scratch line carries slip number A.
        QCOMPARE(f.data.exec(QStringLiteral("update x_cwmxb set %1=%2 where djh='A'").arg(column, stored)), 1);
        f.prompts.answerYes();
        f.form().BitBtn3->click();
        QCOMPARE(f.accounts.column(QStringLiteral("select quote(%1) from x_cwmxb_bak where djh='A'").arg(column)),
                 QStringList{saved});
    }

    // Saved lines take ids after every id given before, the other
    // program's rows written meanwhile included, and keep their order.
    void saveTakesIdsAfterTheOtherProgramsRows()
    {
        StatementWindowFixture f;
        f.accounts.load(AccountsData::WorkedExample);
        f.build("张三", "2024-01-01", "2024-03-31");
        // f.data adds a 李四 line to the history at the save's first progress report, that is, while
        // the save is under way.
        OtherProgramMeanwhile other([&] { QCOMPARE(f.data.exec("insert into x_cwmxb_bak(khmc) values('李四')"), 1); });
        ShownStatement shown;
        // Takes the statement from the grid's query and calls the save directly, with the progress
        // object that does the extra write.
        shown.take(*DemoDM->qcwhzbd);
        QCOMPARE(StatementHistory::saveScratchStatement(TFormcwskgl::DisplayOrder, shown, other),
                 StatementHistory::SaveOutcome::Saved);
        const qint64 otherId = f.data.scalar("select iid from x_cwmxb_bak where khmc='李四'").toLongLong();
        QVERIFY(otherId > 0);
        // The first saved id is exactly one past the extra row's id, so ids were given after that
        // row was written.
        QCOMPARE(f.data.scalar("select min(iid) from x_cwmxb_bak where khmc<>'李四'").toLongLong(), otherId + 1);
        // The saved lines still follow display order: by sort date and then id.
        QCOMPARE(f.accounts.column("select " + LineColumns + " from x_cwmxb_bak where khmc<>'李四' order by iid"),
                 f.accounts.column("select " + LineColumns + " from x_cwmxb order by pxdrq, iid"));
        QCOMPARE(f.accounts.column(StagedRows), QStringList{"0"});
    }

    // The bar follows the lines while they are saved, a hundredth of them
    // at a time at least, reaches their number and goes back to 0.
    void saveMovesTheBarWithTheLines()
    {
        StatementWindowFixture f;
        constexpr int Lines = 20000;
        // 20000 sales lines, so the statement has enough rows to show how fine the bar's steps
        // are.
        QCOMPARE(f.accounts.addSalesLines("张三", Lines, "阿莫西林胶囊", QDate(2024, 1, 1), 90), Lines);
        f.build("张三", "2024-01-01", "2024-03-31");
        TFormcwskgl &form = f.form();
        const int rows = form.DBGridEh2->model()->rowCount();
        // The statement adds opening, subtotal and total rows to the sales lines, so it has more
        // rows than Lines.
        QVERIFY(rows > Lines);
        QSignalSpy bar(form.pgg1, &QProgressBar::valueChanged);
        f.prompts.answerYes();
        form.BitBtn3->click();
        QCOMPARE(f.prompts.messages(), QStringList{"数据保存成功，可以到历史对账查询里查询！"});
        QList<int> values;
        for (const QList<QVariant> &change : std::as_const(bar))
            values << change.first().toInt();
        // At least 100 changes of the bar's value.
        QVERIFY2(values.size() >= 100, qPrintable(QString::number(values.size())));
        // The last change is the reset to 0, and the one before it is the full row count.
        QCOMPARE(values.takeLast(), 0);
        QCOMPARE(values.last(), rows);
        QCOMPARE(form.pgg1->maximum(), rows);
        // Each step goes up and by no more than a hundredth of the rows, rounded up. For example,
        // 20004 rows allow steps of at most (20004+99)/100 = 201.
        for (int i = 1; i < values.size(); ++i)
            QVERIFY2(values.at(i) > values.at(i - 1) && values.at(i) - values.at(i - 1) <= (rows + 99) / 100,
                     qPrintable(QStringLiteral("%1 then %2").arg(values.at(i - 1)).arg(values.at(i))));
        QVERIFY(values.first() <= (rows + 99) / 100);
        QCOMPARE(form.pgg1->value(), 0);
    }

    // A statement built, saved and then deleted from the history, its
    // slips and receipts cleaned up and another customer's statement built:
    // none of its text is left in the database file or its log.
    void deletedStatementLeavesNoTextInTheFiles()
    {
        StatementWindowFixture f;
        saveAStatementAndRemoveItsSources(f);
        f.prompts.answerYes();
        // BitBtn21 deletes the saved statement that the history query selected.
        f.form().BitBtn21->click();
        QCOMPARE(f.prompts.texts(), (QStringList{"您确定要删除选择的对账数据吗？", "数据删除成功！"}));
        const QByteArray files = databaseBytes(f.data.folder());
        // The control text still found shows that the search reads the real stored content.
        QVERIFY(files.contains(QStringLiteral("复方甘草片").toUtf8()));
        QCOMPARE(textsIn(files, Deleted), QStringList());
    }

    // The other program reads the file while a saved statement is deleted:
    // the deletion is said at once, a backup taken meanwhile holds none of
    // it, and the file and its log hold none of it once that read ends,
    // whether the deleting program still runs or has closed first.
    void deletedStatementIsGoneOnceTheOtherProgramsReadEnds_data()
    {
        QTest::addColumn<bool>("closesFirst");
        QTest::newRow("the program stays open") << false;
        QTest::newRow("the program closes during the read") << true;
    }

    void deletedStatementIsGoneOnceTheOtherProgramsReadEnds()
    {
        QFETCH(bool, closesFirst);
        StatementWindowFixture f;
        saveAStatementAndRemoveItsSources(f);
        // Holds a read snapshot on a second thread from before the deletion.
        HeldRead otherProgram(TDemoDM::databasePath());
        otherProgram.start();
        otherProgram.waitUntilReading();

        f.prompts.answerYes();
        f.form().BitBtn21->click();
        QCOMPARE(f.prompts.texts(), (QStringList{"您确定要删除选择的对账数据吗？", "数据删除成功！"}));
        // This connection no longer sees the saved lines.
        QCOMPARE(f.data.scalar("select count(*) from x_cwmxb_bak").toInt(), 0);
        // The read still needs the pages as they were.
        QCOMPARE(textsIn(databaseBytes(f.data.folder()), Deleted), Deleted);
        // The copy is taken while the other read still pins the old pages.
        const QString backup = f.data.folder() + QStringLiteral("copy.mdb");
        QCOMPARE(DatabaseFiles::snapshot(TDemoDM::databasePath(), backup), DatabaseFiles::CopyResult::Copied);
        QFile copy(backup);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        // The backup holds none of the deleted texts, although the live files still do.
        QCOMPARE(textsIn(copy.readAll(), Deleted), QStringList());

        if (closesFirst) {
            // The read ends once the closing program holds the write lock. The files are checked
            // right after Disconnect returns, so the close itself has to have removed the texts.
            otherProgram.endWhenWaitedFor();
            DemoDM->Disconnect();
            QCOMPARE(textsIn(databaseBytes(f.data.folder()), Deleted), QStringList());
        } else {
            otherProgram.release();
            // With the program still open, the texts have to leave the files within 30 seconds of
            // the read's end.
            QTRY_COMPARE_WITH_TIMEOUT(textsIn(databaseBytes(f.data.folder()), Deleted), QStringList(), 30000);
        }
        // The control text confirms that the files were read and that only the deleted statement
        // went.
        QVERIFY(databaseBytes(f.data.folder()).contains(QStringLiteral("复方甘草片").toUtf8()));
    }

    // The program that deleted a saved statement of 8,000 lines is killed
    // while the other program reads: once that read ends, the lines stay in
    // the file (the other program goes on) until the program's next
    // connect, its start again or the reconnect of a backup, which empties
    // the log as soon as no read is in the way.
    void deletedStatementIsGoneAfterACrashAtTheNextConnect_data()
    {
        QTest::addColumn<QString>("connect");
        QTest::newRow("start again after the read") << "start after";
        QTest::newRow("start again during the read") << "start during";
        QTest::newRow("backup after the read") << "backup";
    }

    void deletedStatementIsGoneAfterACrashAtTheNextConnect()
    {
        QFETCH(QString, connect);
        StatementWindowFixture f;
        saveAStatementAndRemoveItsSources(f, 8000);
        // Searches the files afresh on each call, for the polling below.
        const auto leftInFiles = [&f] { return textsIn(databaseBytes(f.data.folder()), Deleted); };
        // Except for the backup case, this program lets go of the file, so that its next Connect
        // is the connect under test.
        if (connect != QLatin1String("backup"))
            DemoDM->Disconnect();
        OtherProgramRead otherProgram(TDemoDM::databasePath());
        // The other process's read sees the saved lines, more than the 8000 sales lines, before
        // the deletion.
        QVERIFY(otherProgram.waitUntilReading() > 8000);

        // A separate process deletes the statement for that customer and range, at the fixed date.
        // It reports its prompts, the number of lines deleted and whether emptying the log is
        // still pending.
        HelperProcess deleting("statement_delete", {f.data.folder(), QStringLiteral("欧阳明远"),
                                                     QStringLiteral("2024-01-01"), QStringLiteral("2024-03-31"),
                                                     Now.date().toString(Qt::ISODate)});
        const QJsonObject deleted = deleting.nextReport();
        QCOMPARE(deleted.value("prompts").toVariant().toStringList(),
                 (QStringList{"您确定要删除选择的对账数据吗？", "数据删除成功！"}));
        QVERIFY(deleted.value("lines").toInt() > 8000);
        // The deletion reports that the log could not yet be emptied, because of the other read.
        QVERIFY(deleted.value("emptyingPending").toBool());
        // Killing the helper means that nothing of its own can empty the log afterwards.
        QVERIFY(deleting.kill());
        QCOMPARE(f.data.scalar("select count(*) from x_cwmxb_bak").toInt(), 0);
        QCOMPARE(leftInFiles(), Deleted);

        if (connect == QLatin1String("start during")) {
            // A connect while the read still runs cannot empty the log yet.
            QVERIFY(DemoDM->Connect());
            // The read still needs the pages as they were.
            QCOMPARE(leftInFiles(), Deleted);
        }
        otherProgram.end();
        QVERIFY(otherProgram.waitUntilEnded());
        QElapsedTimer sinceTheReadEnded;
        sinceTheReadEnded.start();
        // Once the read has ended and no connect has come yet, the texts remain.
        if (connect != QLatin1String("start during")) {
            // Nothing else empties the log while the other program runs on.
            QCOMPARE(leftInFiles(), Deleted);
        }
        if (connect == QLatin1String("start after")) {
            QVERIFY(DemoDM->Connect());
        } else if (connect == QLatin1String("backup")) {
            // A backup from the backup window reconnects, which empties the log as well.
            TFormxtbf backup;
            backup.show();
            f.prompts.clear();
            backup.BitBtn1->click();
            QCOMPARE(f.prompts.messages(), QStringList{"数据备份完毕"});
        }
        // Polls for up to 30 seconds until the texts are gone.
        QTRY_COMPARE_WITH_TIMEOUT(leftInFiles(), QStringList(), 30000);
        qInfo("deleted lines gone %lld ms after the other program's read ended", sinceTheReadEnded.elapsed());
        QVERIFY(databaseBytes(f.data.folder()).contains(QStringLiteral("复方甘草片").toUtf8()));
    }

    // The program closes while the other program, a process of its own,
    // reads: the close says why it waits in a progress window and ends once
    // that read ends, the deleted statement gone from the files.
    void closeDuringTheOtherProgramsReadSaysWhyItWaits()
    {
        StatementWindowFixture f;
        saveAStatementAndRemoveItsSources(f);
        OtherProgramRead otherProgram(TDemoDM::databasePath());
        // The other process reads before the deletion, so the deletion cannot remove the old pages
        // at once.
        QVERIFY(otherProgram.waitUntilReading() > 0);
        f.prompts.answerYes();
        f.form().BitBtn21->click();
        QCOMPARE(f.prompts.texts(), (QStringList{"您确定要删除选择的对账数据吗？", "数据删除成功！"}));

        QString shownText;
        int shownWindows = 0;
        QElapsedTimer sinceTheReadEnded;
        // Runs inside the close's modal wait. It records how many progress windows show and their
        // label, then ends the other read, which is what lets the close finish.
        const ShownWidgetWatch watch(QStringLiteral("ReportProgress"), [&](QWidget &progress) {
            shownWindows = visibleProgressWindows();
            shownText = progress.findChild<QLabel *>()->text();
            otherProgram.end();
            sinceTheReadEnded.start();
        });
        // The close blocks until the other read has ended. So once it returns, the program is
        // disconnected and the check below runs.
        f.window().close();
        QVERIFY(!DemoDM->isConnected());
        QCOMPARE(shownWindows, 1);
        QCOMPARE(shownText, QStringLiteral("正在等待另一个程序读完数据，以便彻底删除已删除的对账数据……"));
        QVERIFY(otherProgram.waitUntilEnded());
        // The read's end ended the wait, not the minute.
        QVERIFY(sinceTheReadEnded.elapsed() < 50000);
        qInfo("the close ended %lld ms after the other program's read ended", sinceTheReadEnded.elapsed());
        // The progress window is gone once the close returns.
        QCOMPARE(visibleProgressWindows(), 0);
        QCOMPARE(textsIn(databaseBytes(f.data.folder()), Deleted), QStringList());
    }

    // A file put together by hand whose history table numbers its lines
    // without AUTOINCREMENT: the save says why in words and writes nothing.
    void saveIntoATableWithoutAutoincrementIsRefusedInWords()
    {
        StatementWindowFixture f;
        f.accounts.load(AccountsData::WorkedExample);
        // Rebuilds the history line table from the schema's own definition, without AUTOINCREMENT.
        QVERIFY(f.data.exec("drop table x_cwmxb_bak") >= 0);
        QVERIFY(f.data.exec(SystemSchema::tableDefinition("x_cwmxb_bak").remove(" AUTOINCREMENT")) >= 0);
        f.build("张三", "2024-01-01", "2024-03-31");
        f.prompts.clear();
        f.prompts.answerYes();
        f.form().BitBtn3->click();
        QCOMPARE(f.prompts.texts(),
                 (QStringList{"您确定要保存当前的对账数据吗？",
                              "数据表 x_cwmxb_bak 的编号不是自动编号（AUTOINCREMENT），数据没有写入。"}));
        // Neither table gets any row, not even the summary.
        QCOMPARE(f.data.scalar("select count(*) from x_cwmxb_bak").toInt(), 0);
        QCOMPARE(f.data.scalar("select count(*) from x_cwhzb_bak").toInt(), 0);
    }

    // --- the scratch statement ---

    void deletingTheCurrentStatementKeepsTheHistory()
    {
        StatementWindowFixture f;
        f.accounts.load(AccountsData::WorkedExample);
        f.buildAndSave("张三", "2024-01-01", "2024-03-31");
        f.prompts.clear();
        f.prompts.answerYes();
        // BitBtn4 empties the scratch statement only.
        f.form().BitBtn4->click();
        QCOMPARE(f.prompts.texts(), (QStringList{"您确定要删除当前对账数据吗？", "数据删除成功！"}));
        QCOMPARE(f.accounts.column("select count(*) from x_cwmxb"), QStringList{"0"});
        QCOMPARE(f.accounts.column("select count(*) from x_cwhzb"), QStringList{"0"});
        QCOMPARE(f.form().DBGridEh2->model()->rowCount(), 0);
        // The saved copy keeps all 10 lines.
        QCOMPARE(f.accounts.column("select count(*) from x_cwmxb_bak"), QStringList{"10"});
        // Nothing left to delete: no question.
        f.prompts.clear();
        f.form().BitBtn4->click();
        // With nothing built, the button shows no prompt at all.
        QVERIFY(f.prompts.shown().isEmpty());
    }

    void pageSwitchQueriesTheHistoryAndShowsTheScratchInRowIdOrder()
    {
        StatementWindowFixture f;
        f.accounts.load(AccountsData::WorkedExample);
        f.buildAndSave("张三", "2024-01-01", "2024-03-31");
        TFormcwskgl &form = f.form();
        // Only the start date is set here before switching pages.
        form.Edit6->setText("2024-01-01");
        form.pgc->setCurrentWidget(form.TabSheet2);
        // Switching pages is enough to run the query and list the saved quarter.
        QCOMPARE(listedStatements(form), QStringList{"张三 2024-01-01..2024-03-31"});
        QCOMPARE(form.DBGridEh3->model()->rowCount(), 10);
        form.pgc->setCurrentWidget(form.TabSheet1);
        // Coming back to the first page resets the scratch query to row-id order, and its grid
        // then follows the ids.
        QCOMPARE(DemoDM->qcwhzbd->sql(), TFormcwskgl::RowIdOrder);
        QCOMPARE(gridColumn(form.DBGridEh2, 0), f.accounts.column("select strdrq from x_cwmxb order by iid"));
    }

    // --- the history page ---

    void historyListsStatementsThatStartInTheRange()
    {
        StatementWindowFixture f;
        f.accounts.load(AccountsData::WorkedExample);
        // Adds customer 张三丰 with one line on the last day of March.
        f.accounts.load({"customer 张三丰 13900000000", "line 2024-03-31 D G1 5 c=张三丰"});
        f.buildAndSave("张三", "2024-01-01", "2024-03-31");
        f.buildAndSave("张三", "2024-02-01", "2024-02-29");
        f.buildAndSave("张三丰", "2024-03-31", "2024-04-30");
        TFormcwskgl &form = f.form();
        // An empty customer lists all customers. A statement is listed when its start lies in the
        // range: the quarter starting 01-01 is left out, and 张三丰's statement is included although
        // it ends in April.
        queryHistory(form, "", "2024-02-01", "2024-03-31");
        QCOMPARE(listedStatements(form),
                 (QStringList{"张三 2024-02-01..2024-02-29", "张三丰 2024-03-31..2024-04-30"}));
        // The first one's lines until another is clicked.
        QCOMPARE(gridColumn(form.DBGridEh3, 0), (QStringList{"上期余额(欠款)", "小计", "2024-02-15", "总计"}));
        // Clicking the second listed statement swaps the lines grid to that statement's lines.
        clickGridRow(form.DBGridEh1, 1);
        QCOMPARE(gridColumn(form.DBGridEh3, 0), (QStringList{"上期余额(欠款)", "2024-03-31", "小计", "总计"}));
        // 三丰 lists 张三丰's statement and leaves out 张三's.
        queryHistory(form, "三丰", "2024-01-01", "2024-12-31");
        QCOMPARE(listedStatements(form), QStringList{"张三丰 2024-03-31..2024-04-30"});

        QCOMPARE(form.DBGridEh1->model()->headerData(7, Qt::Horizontal).toString(), QStringLiteral("上期余额(欠款)"));
        QCOMPARE(form.DBGridEh1->model()->columnCount(), 12);
        // Both history grids can be sorted by their column titles.
        QVERIFY(form.DBGridEh1->isSortable());
        QVERIFY(form.DBGridEh3->isSortable());
    }

    void historyQueryNeedsBothDates_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("message");
        QTest::newRow("no start") << "" << "2024-03-31" << "账期开始日期不能为空！";
        QTest::newRow("no end") << "2024-01-01" << "" << "截止日期不能为空！";
        // An impossible day is refused with its own message, like an empty date.
        QTest::newRow("not a day") << "2024-02-30" << "2024-03-31" << "'2024-02-30' is not a valid date";
    }
    void historyQueryNeedsBothDates()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, message);
        StatementWindowFixture f;
        queryHistory(f.form(), "", from, to);
        QCOMPARE(f.prompts.messages(), QStringList{message});
        // A refused query opens neither history query.
        QVERIFY(!DemoDM->qckhzcx->isOpen());
        QVERIFY(!DemoDM->qckmxcx->isOpen());
    }

    void nestedStatementsKeepTheirOwnLines()
    {
        StatementWindowFixture f;
        saveNestedStatements(f);
        TFormcwskgl &form = f.form();
        queryHistory(form, "张三", "2024-01-01", "2024-03-31");
        QCOMPARE(listedStatements(form), (QStringList{"张三 2024-01-01..2024-03-31", "张三 2024-02-01..2024-02-29"}));
        // The first listed statement's lines show first, all 10 of them.
        QCOMPARE(form.DBGridEh3->model()->rowCount(), 10);
        clickGridRow(form.DBGridEh1, 1);
        // February's copy holds its own 4 lines, although its days lie inside the quarter too.
        QCOMPARE(form.DBGridEh3->model()->rowCount(), 4);

        clickGridRow(form.DBGridEh1, 0);
        f.prompts.answerYes();
        form.BitBtn21->click();
        QCOMPARE(f.prompts.texts(), (QStringList{"您确定要删除选择的对账数据吗？", "数据删除成功！"}));
        QCOMPARE(listedStatements(form), QStringList{"张三 2024-02-01..2024-02-29"});
        QCOMPARE(gridColumn(form.DBGridEh3, 0), (QStringList{"上期余额(欠款)", "小计", "2024-02-15", "总计"}));
        // Deleting the quarter leaves February's 4 lines.
        QCOMPARE(f.accounts.column("select count(*) from x_cwmxb_bak"), QStringList{"4"});

        // The last one: both grids empty.
        f.prompts.answerYes();
        form.BitBtn21->click();
        // With the last statement deleted, both grids are empty.
        QCOMPARE(form.DBGridEh1->model()->rowCount(), 0);
        QCOMPARE(form.DBGridEh3->model()->rowCount(), 0);
        QCOMPARE(f.accounts.column("select count(*) from x_cwmxb_bak"), QStringList{"0"});
        // Nothing listed: nothing asked.
        f.prompts.clear();
        form.BitBtn21->click();
        QVERIFY(f.prompts.shown().isEmpty());
    }

    void deleteAnsweredNoKeepsTheStatement()
    {
        StatementWindowFixture f;
        saveNestedStatements(f);
        TFormcwskgl &form = f.form();
        queryHistory(form, "", "2024-01-01", "2024-03-31");
        f.prompts.answerNo();
        form.BitBtn21->click();
        QCOMPARE(f.prompts.texts(), QStringList{"您确定要删除选择的对账数据吗？"});
        // 10 quarter lines and 4 February lines, with their 2 summaries, are all kept.
        QCOMPARE(f.accounts.column("select count(*) from x_cwmxb_bak"), QStringList{"14"});
        QCOMPARE(f.accounts.column("select count(*) from x_cwhzb_bak"), QStringList{"2"});
    }

    // --- editing a saved line ---

    void lineEditWritesThatLineAlone()
    {
        StatementWindowFixture f;
        f.accounts.load(AccountsData::WorkedExample);
        f.buildAndSave("张三", "2024-01-01", "2024-03-31");
        TFormcwskgl &form = f.form();
        // A range of one day still lists the quarter, since the quarter starts on that day.
        queryHistory(form, "", "2024-01-01", "2024-01-01");
        f.prompts.clear();
        // Every saved line except the subtotal whose paid amount is 150, with its id, to show that
        // no other line changes.
        const QString others = "select iid||" + LineColumns + " from x_cwmxb_bak where strdrq<>'小计' or yfkje<>150 order by iid";
        const QStringList untouched = f.accounts.column(others);
        clickGridRow(form.DBGridEh3, 4); // January's subtotal: no balance
        QCOMPARE(form.DBGridEh3->model()->index(4, 0).data().toString(), QStringLiteral("小计"));
        answerNextDialog<TFormxgcwdz>([](TFormxgcwdz &dialog) {
            QCOMPARE(dialog.windowTitle(), QStringLiteral("修改记录"));
            // The dialog shows the amount, the paid amount and the balance. The missing balance
            // shows as 0.
            QCOMPARE(dialog.Edit1->text(), QStringLiteral("200"));
            QCOMPARE(dialog.Edit2->text(), QStringLiteral("150"));
            QCOMPARE(dialog.Edit3->text(), QStringLiteral("0"));
            QCOMPARE(dialog.Edit4->text(), QString());
            dialog.Edit1->setText("210.5");
            dialog.Edit4->setText("已核对");
            dialog.BitBtn1->click();
        });
        form.N1->trigger();
        QVERIFY(f.prompts.shown().isEmpty());
        QCOMPARE(f.accounts.column("select je||'/'||yfkje||'/'||qkje||'/'||bzsm from x_cwmxb_bak where bzsm='已核对'"),
                 QStringList{"210.5/150.0/0.0/已核对"});
        QCOMPARE(f.accounts.column(others), untouched);
        // The edited line stays current in the query and in the grid, and no dialog is left over.
        QCOMPARE(DemoDM->qckmxcx->recNo(), 4);
        QCOMPARE(form.DBGridEh3->currentIndex().row(), 4);
        QVERIFY(form.findChildren<TFormxgcwdz *>().isEmpty());
    }

    void lineEditCancelledOrNotANumberChangesNothing_data()
    {
        QTest::addColumn<QString>("balance");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("empty amount") << "" << true << QStringList{"'' 不是有效的数值"};
        QTest::newRow("not a number") << "12a" << true << QStringList{"'12a' 不是有效的数值"};
        QTest::newRow("cancelled") << "99" << false << QStringList{};
    }
    void lineEditCancelledOrNotANumberChangesNothing()
    {
        QFETCH(QString, balance);
        QFETCH(bool, confirm);
        QFETCH(QStringList, messages);
        StatementWindowFixture f;
        f.accounts.load(AccountsData::WorkedExample);
        f.buildAndSave("张三", "2024-01-01", "2024-03-31");
        TFormcwskgl &form = f.form();
        queryHistory(form, "", "2024-01-01", "2024-01-01");
        f.prompts.clear();
        const QStringList before = f.accounts.column("select " + LineColumns + " from x_cwmxb_bak order by iid");
        // Row 0 is the opening balance, shown as 200 in the balance field.
        clickGridRow(form.DBGridEh3, 0);
        answerNextDialog<TFormxgcwdz>([balance, confirm](TFormxgcwdz &dialog) {
            QCOMPARE(dialog.Edit3->text(), QStringLiteral("200"));
            // The amount is changed too, so that an invalid balance or a cancel has to discard
            // both changes.
            dialog.Edit1->setText("1");
            dialog.Edit3->setText(balance);
            (confirm ? dialog.BitBtn1 : dialog.BitBtn2)->click();
        });
        form.N1->trigger();
        // An invalid balance gives one message naming the text. A cancel gives none.
        QCOMPARE(f.prompts.messages(), messages);
        QCOMPARE(f.accounts.column("select " + LineColumns + " from x_cwmxb_bak order by iid"), before);
    }

    void editedLineIsCurrentAgainAfterAClickElsewhere()
    {
        StatementWindowFixture f;
        f.accounts.load(AccountsData::WorkedExample);
        f.buildAndSave("张三", "2024-01-01", "2024-03-31");
        TFormcwskgl &form = f.form();
        queryHistory(form, "", "2024-01-01", "2024-01-01");
        clickGridRow(form.DBGridEh3, 7);
        // The row id recorded by the click on row 7.
        const int clicked = SelectedRowId;
        // A click into the saved statements shows their lines afresh, the first current.
        clickGridRow(form.DBGridEh1, 0);
        QCOMPARE(SelectedRowId, clicked);
        // Moves the current row without a click, so SelectedRowId still holds row 7's id.
        form.DBGridEh3->setCurrentIndex(form.DBGridEh3->model()->index(2, 0));
        answerNextDialog<TFormxgcwdz>([](TFormxgcwdz &dialog) {
            dialog.Edit1->setText("81");
            dialog.BitBtn1->click();
        });
        form.N1->trigger();
        // After the edit, row 2, the current row, stays current and shows the new amount.
        // SelectedRowId still holds the earlier click's id.
        QCOMPARE(DemoDM->qckmxcx->recNo(), 2);
        QCOMPARE(DemoDM->qckmxcx->field("je").toDouble(), 81.0);
        QCOMPARE(SelectedRowId, clicked);
    }

    // --- lookups and date buttons ---

    void customerLookups_data()
    {
        QTest::addColumn<bool>("history");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("dialog");
        QTest::addColumn<QString>("result");
        QTest::addColumn<bool>("focusMoves");
        // Each row names the page, what is typed, whether the choice dialog appears, the edit's
        // text afterwards and whether the focus moves on.
        QTest::newRow("first page, one by its code") << false << "SF" << false << "张三丰" << true;
        QTest::newRow("history page, one by its name") << true << "三丰" << false << "张三丰" << true;
        // No match: the edit keeps the typed text and keeps the focus.
        QTest::newRow("none") << false << "王" << false << "王" << false;
        // 张三 matches two customers, so the dialog shows and picks the second.
        QTest::newRow("several, the second picked") << true << "张三" << true << "张三丰" << true;
    }
    void customerLookups()
    {
        QFETCH(bool, history);
        QFETCH(QString, typed);
        QFETCH(bool, dialog);
        QFETCH(QString, result);
        QFETCH(bool, focusMoves);
        StatementWindowFixture f;
        f.accounts.load({"customer 张三丰 139", "customer 张三 138", "customer 李四 137"});
        // Gives two of the customers codes. The first row finds 张三丰 by the code it typed.
        f.data.exec("update x_khmcb set pyzjh='ZSF' where khmc='张三丰'");
        f.data.exec("update x_khmcb set pyzjh='ZS' where khmc='张三'");
        TFormcwskgl &form = f.form();
        // The window has to be active for focus changes, and so for the lookup buttons, which show
        // only while their edit has the focus.
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        if (history)
            form.pgc->setCurrentWidget(form.TabSheet2);
        QLineEdit *edit = history ? form.Edit5 : form.Edit1;
        QLineEdit *next = history ? form.Edit6 : form.Edit2;
        QAbstractButton *button = history ? form.BitBtn16 : form.BitBtn9;
        edit->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(button->isVisible());
        edit->setText(typed);
        bool shown = false;
        if (dialog) {
            answerNextDialog<TFormdckhxx>([&shown](TFormdckhxx &lookup) {
                shown = true;
                // By name: 张三, 张三丰.
                DemoDM->qdckh->setRecNo(1);
                lookup.accept();
            });
        }
        button->click();
        QCOMPARE(shown, dialog);
        QCOMPARE(edit->text(), result);
        QTRY_COMPARE(form.focusWidget(), focusMoves ? next : edit);
        // No row shows any prompt.
        QVERIFY(f.prompts.shown().isEmpty());
    }

    void historyDateButtonsFollowTheFocus()
    {
        StatementWindowFixture f;
        TFormcwskgl &form = f.form();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.pgc->setCurrentWidget(form.TabSheet2);
        form.Edit5->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(form.BitBtn16->isVisible());
        // Each date edit shows its own button and hides the previous one once it has the focus.
        form.Edit7->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(form.BitBtn15->isVisible());
        QVERIFY(!form.BitBtn16->isVisible());
        form.Edit6->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(form.BitBtn14->isVisible());
        QVERIFY(!form.BitBtn15->isVisible());
        // Accepting the picker without a change gives the clock's day, 2024-04-02.
        answerNextDialog<TBrDateForm>([](TBrDateForm &picker) { picker.accept(); });
        form.BitBtn14->click();
        QCOMPARE(form.Edit6->text(), QStringLiteral("2024-04-02"));
        QVERIFY(!form.BitBtn14->isVisible());
        // After picking a start date, the button hides and the focus moves on to the end date.
        QCOMPARE(form.focusWidget(), form.Edit7);
    }
};

// Makes the application object and runs every private slot as a test, with init and cleanup around
// each one.
QTEST_MAIN(TestStatementHistory)
#include "tst_statementhistory.moc"
