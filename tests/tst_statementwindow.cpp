/*
 * Tests for the customer statement window, driven through its widgets against a fixture database
 * with the clock fixed. The tests fill the customer and period fields, click the window's buttons
 * and compare the grid, the prompts, the progress bar and the scratch, backup and print tables. A
 * second writer is simulated in two ways: a thread on its own connection that keeps inserting
 * announcements, and a separate helper process that builds another customer's statement in the
 * same file. Those cases check that this window's statement keeps its rows, and that actions on a
 * statement the file no longer holds do nothing but say so.
 */
#include "accounts/StatementBuilder.h"
#include "accounts/cwskgl.h"
#include "core/DataMod.h"
#include "core/Pickdate.h"
#include "platform/Clock.h"
#include "accounts/ShownStatement.h"
#include "support/AccountsFixture.h"
#include "support/NextModal.h"
#include "support/RecordingReportOutput.h"
#include "support/Waiting.h"
#include "support/XlsReadBack.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// Fixed instant that init() installs as the clock before every test, so presets and "today" values
// are the same on every run.
const QDateTime Now(QDate(2024, 4, 2), QTime(9, 30));

const QStringList &WorkedExample = AccountsData::WorkedExample;

// Column 0 and 2 of every row of the statement grid: the date text and the goods.
QStringList gridRows(TFormcwskgl &form)
{
    // Rows are read from the grid's model at call time, so the result reflects whatever the last
    // build or reload left there.
    QStringList rows;
    QAbstractItemModel *grid = form.DBGridEh2->model();
    for (int row = 0; row < grid->rowCount(); ++row)
        rows << grid->index(row, 0).data().toString() + QLatin1Char(' ') + grid->index(row, 2).data().toString();
    return rows;
}

// Only sets the three texts; nothing is built until a button is clicked.
void enterPeriod(TFormcwskgl &form, const QString &customer, const QString &start, const QString &end)
{
    form.Edit1->setText(customer);
    form.Edit2->setText(start);
    form.Edit3->setText(end);
}

// The other program on a connection of its own: inserts an announcement,
// as its F2 does, again and again at its own pace until stopped, waiting for
// the write lock as long as the programs wait.
class OtherProgramInserts {
public:
    // The thread is the last member declared, so the mutex, condition variable, flag and counters
    // are all constructed before run() starts using them.
    explicit OtherProgramInserts(const QString &path) : m_thread([this, path] { run(path); }) {}
    // Destruction joins the thread, so a test that fails before calling stop() does not leave it
    // running.
    ~OtherProgramInserts() { stop(); }
    void stop()
    {
        // A thread that has already been joined is not joinable, so a second call, such as the one
        // from the destructor, returns here.
        if (!m_thread.joinable())
            return;
        {
            // The flag is written under the mutex that the waiting thread holds while it checks
            // its predicate, so the wake-up cannot be missed.
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    // The counters are atomics because the test thread reads them while the inserting thread
    // updates them.
    int stored() const { return m_stored; }
    int refused() const { return m_refused; }

private:
    // Runs on the worker thread with a connection name of its own, since a QSqlDatabase connection
    // must be used only from the thread that created it.
    void run(const QString &path)
    {
        const QString name = QStringLiteral("otherprogram");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(path);
            // Uses the same busy timeout as the application's connection, so an insert waits for
            // the write lock as long as the programs themselves do before giving up.
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(TDemoDM::busyTimeoutMs()));
            db.open();
            QSqlQuery insert(db);
            // The lock guards only m_stop; it is released around each insert, so stop() is never
            // held up by an insert that is waiting for the file.
            std::unique_lock lock(m_mutex);
            while (!m_stop) {
                lock.unlock();
                // Every exec either stores a row or is counted as refused, so stored() plus
                // refused() equals the number of attempts.
                if (insert.exec(QStringLiteral("insert into x_yyb(nr,bz,drq) values('请李四取药','N','2024-04-02')")))
                    ++m_stored;
                else
                    ++m_refused;
                lock.lock();
                // Waits about 100 ms between inserts, but the predicate ends the wait as soon as
                // stop() sets the flag.
                m_wake.wait_for(lock, std::chrono::milliseconds(100), [this] { return m_stop; });
            }
        }
        QSqlDatabase::removeDatabase(name);
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::atomic<int> m_stored{0};
    std::atomic<int> m_refused{0};
    std::thread m_thread;
};

// Progress sink that ignores every report, for building a statement without the window.
class NoProgress final : public StatementProgress {
public:
    void progress(int, int, int) override {}
};

// The other program, a process of its own on the same file, builds the
// statement of customer for the period with its window's "查询统计"; what
// it reports: the rows it shows and its messages.
QJsonObject buildInOtherProgram(const QString &folder, const QString &customer, const QString &start,
                                const QString &end)
{
    // The helper runs synchronously: this call returns only after the other process has finished
    // its build.
    QProcess other;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the helper create its window without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    other.setProcessEnvironment(env);
    // Standard error passes through to the test's output, so standard output carries only the JSON
    // answer.
    other.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    other.start(QStringLiteral(KQR_BINARY_DIR "/tests/stress_statement"),
                {folder, customer, start, end, Now.date().toString(Qt::ISODate)});
    // A deadline for a hung helper only.
    if (!other.waitForFinished(120000) || other.exitCode() != 0)
        return {};
    // Reads the single JSON document printed on standard output; a timeout or a non-zero exit
    // yields an empty object instead.
    return QJsonDocument::fromJson(other.readAllStandardOutput().trimmed()).object();
}

// 李四's statement of the first quarter, beside the worked example of 张三.
const QStringList OtherCustomer{"customer 李四 13900000000", "line 2024-02-02 20240202000001 复方甘草片 70 c=李四",
                                "receipt 2024-02-20 30 R c=李四 czy=002"};

// A statement action of the first page: its button, the question it asks
// first and the message it ends with when it works.
struct StatementAction {
    // Object name of the button, looked up with findChild.
    QString button;
    // Text of the confirmation asked before the action; empty when the action asks nothing.
    QString question;
    // Message shown when the action succeeds; empty when the action shows none.
    QString done;
};

} // namespace

// Needed so StatementAction can be used as a QTest data column.
Q_DECLARE_METATYPE(StatementAction)

class TestStatementWindow : public QObject {
    Q_OBJECT
private slots:
    // Every test runs with the clock fixed at Now; cleanup() sets it back to an invalid QDateTime.
    void init() { Clock::setNow(Now); }
    void cleanup() { Clock::setNow(QDateTime()); }

    // The statement is written by StatementBuilder before the window exists, so the window's first
    // display comes from the file alone.
    void showStepPresetsAndShowsTheLastStatementAsWritten()
    {
        StatementWindowFixture f;
        f.accounts.load(WorkedExample);
        NoProgress none;
        // The builder's arguments are the customer, the period's start and end, the day of
        // building and the operator name.
        QVERIFY(StatementBuilder(none).build({"张三", "2024-01-01", "2024-03-31", Now.date(), "王会计"}).built());
        TFormcwskgl &form = f.form();
        // The customer field starts empty, while both pairs of date fields are preset.
        QVERIFY(form.Edit1->text().isEmpty());
        // The expected start is thirty days before the clock's day, and the expected end is the
        // clock's day itself.
        for (QLineEdit *start : {form.Edit2, form.Edit6})
            QCOMPARE(start->text(), QStringLiteral("2024-03-03"));
        for (QLineEdit *end : {form.Edit3, form.Edit7})
            QCOMPARE(end->text(), QStringLiteral("2024-04-02"));
        // These rows come in the order they were written, which differs from the order a build
        // through the window displays (see buildShowsTheStatementInItsDisplayOrder).
        QCOMPARE(gridRows(form), (QStringList{"上期余额(欠款) ", "2024-01-05 G1", "2024-01-20 G2", "2024-01-25 客户付款",
                                              "小计 ", "2024-03-10 G1", "2024-02-15 客户付款.", "2024-03-12 客户付款",
                                              "小计 ", "总计 "}));
    }

    // A statement of hundreds of thousands of lines takes seconds to build
    // and save; the other program's inserts meanwhile are all stored, the
    // window paints and its actions stay disabled until the work is done.
    void otherProgramWritesWhileABigStatementIsBuiltAndSaved()
    {
        StatementWindowFixture f;
        // Enough lines that the build and the save run long enough for the other writer to insert
        // rows in the middle of them.
        constexpr int Lines = 300000;
        // Five consecutive lines share each slip number, since the number uses i / 5, and day
        // offsets i * 455 / Lines spread the lines over 455 days from the period start; for
        // example i = 12 gives slip D000002 and offset 0.
        QVERIFY(f.data.exec(QStringLiteral(
                    "insert into x_djmxb(djh,khmc,drq,spmc,spzjh,dw,sl,zhdj,zkhje,bz) "
                    "with recursive n(i) as (select 0 union all select i + 1 from n where i < %1 - 1) "
                    "select 'D' || substr('000000' || (i / 5), -6), '张三', "
                    "date('2023-01-01', '+' || (i * 455 / %1) || ' days'), '商品' || (i % 50), 'SP', '盒', 1, 2.5, "
                    "2.5, '' from n").arg(Lines)) == Lines);
        TFormcwskgl &form = f.form();
        enterPeriod(form, "张三", "2023-01-01", "2024-03-31");
        // Started only after the lines exist and the fields are filled, so its inserts compete
        // with the build and the save rather than with the setup.
        OtherProgramInserts other(TDemoDM::databasePath());
        QTRY_VERIFY_WITH_TIMEOUT(other.stored() > 0, WaitForConditionMs);
        // Counts stored before the build starts; everything stored after this point happened while
        // this window was working or later.
        const int before = other.stored();
        bool painted = false;
        bool actionsDisabled = false;
        // A zero-delay timer fires only if the event loop runs during the click, so "painted"
        // shows that the build keeps processing events, and the button states are sampled at that
        // moment.
        QTimer::singleShot(0, &form, [&] {
            painted = true;
            actionsDisabled = !form.BitBtn1->isEnabled() && !form.BitBtn3->isEnabled() && !form.BitBtn5->isEnabled();
        });
        form.BitBtn1->click();
        QVERIFY(painted);
        QVERIFY(actionsDisabled);
        // Once the click returns the build is over, and both buttons must be enabled again.
        QVERIFY(form.BitBtn1->isEnabled() && form.BitBtn3->isEnabled());
        // Queues the yes answer to the save confirmation before clicking the save button.
        f.prompts.answerYes();
        form.BitBtn3->click();
        // Inserts that landed during the build and the save together.
        const int during = other.stored() - before;
        // Waits for at least as many inserts again, which shows the other writer is still running
        // after the save.
        QTRY_VERIFY_WITH_TIMEOUT(other.stored() > before + during, WaitForConditionMs);
        other.stop();

        // No insert gave up on the lock during the whole run.
        QCOMPARE(other.refused(), 0);
        QVERIFY(during > 0);
        // Every insert reported as stored is in the table, and no other rows are.
        QCOMPARE(f.data.scalar(QStringLiteral("select count(*) from x_yyb")).toInt(), other.stored());
        QCOMPARE(f.prompts.messages(), QStringList{QStringLiteral("数据保存成功，可以到历史对账查询里查询！")});
        // Rows with a non-empty slip number correspond one for one to the inserted sales lines.
        QCOMPARE(f.data.scalar(QStringLiteral("select count(*) from x_cwmxb where djh<>''")).toInt(), Lines);
        const int rows = f.data.scalar(QStringLiteral("select count(*) from x_cwmxb")).toInt();
        // The grid, the scratch table and its backup copy all hold the same number of rows, and
        // one summary row is backed up.
        QCOMPARE(form.DBGridEh2->model()->rowCount(), rows);
        QCOMPARE(f.data.scalar(QStringLiteral("select count(*) from x_cwmxb_bak")).toInt(), rows);
        QCOMPARE(f.data.scalar(QStringLiteral("select count(*) from x_cwhzb_bak")).toInt(), 1);
    }

    void buildShowsTheStatementInItsDisplayOrder()
    {
        StatementWindowFixture f;
        f.accounts.load(WorkedExample);
        // The window records this name as the statement's author; it is checked in x_cwhzb.zdr
        // below.
        CurrentOperatorName = QStringLiteral("王会计");
        TFormcwskgl &form = f.form();
        // The spy records every value the progress bar takes during the build, including its
        // resets to 0.
        QSignalSpy bar(form.pgg1, &QProgressBar::valueChanged);
        enterPeriod(form, "张三", "2024-01-01", "2024-03-31");
        form.BitBtn1->click();
        QVERIFY(f.prompts.shown().isEmpty());
        // Unlike the written order, the receipt with the trailing full stop comes after the second
        // subtotal, just before the grand total.
        QCOMPARE(gridRows(form), (QStringList{"上期余额(欠款) ", "2024-01-05 G1", "2024-01-20 G2", "2024-01-25 客户付款",
                                              "小计 ", "2024-03-10 G1", "2024-03-12 客户付款", "小计 ",
                                              "2024-02-15 客户付款.", "总计 "}));
        QStringList values;
        for (const QList<QVariant> &change : bar)
            values << change.first().toString();
        // The whole sequence of bar values is compared, so adding, dropping or reordering a
        // progress step changes it; the maximum ends at 100.
        QCOMPARE(values, (QStringList{"10", "20", "70", "90", "100", "0", "1", "2", "3", "0", "30", "70", "0"}));
        QCOMPARE(form.pgg1->maximum(), 100);
        QCOMPARE(f.accounts.column("select zdr from x_cwhzb"), QStringList{"王会计"});

        QAbstractItemModel *grid = form.DBGridEh2->model();
        QStringList titles;
        for (int c = 0; c < grid->columnCount(); ++c)
            titles << grid->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(titles, (QStringList{"日期", "单据号", "商品名称", "商品编号/助记符", "单位", "数量", "单价", "销售金额",
                                      "收款金额", "余额(欠款)", "备注说明"}));
        // Column 10 holds the remarks, whose width is fixed at 365.
        QCOMPARE(form.DBGridEh2->columnWidth(10), 365);
        QVERIFY(form.DBGridEh2->isSortable());
        const auto cell = [grid](int row, int column) { return grid->index(row, column).data().toString(); };
        // Row 0 is the opening balance row: 500.00 in the sales column and 200.00 in the balance
        // column.
        QCOMPARE(cell(0, 7), QStringLiteral("500.00"));
        QCOMPARE(cell(0, 9), QStringLiteral("200.00"));
        QCOMPARE(cell(1, 7), QStringLiteral("120.00"));
        QCOMPARE(cell(1, 8), QString()); // no amount received on a sales line
        // The code column shows "g1" in lower case for the goods shown as G1.
        QCOMPARE(cell(1, 3), QStringLiteral("g1"));
        // The displayed remark is the receipt's own remark "R" followed by a note in parentheses
        // that the window adds.
        QCOMPARE(cell(8, 10), QStringLiteral("R(所在月份没有销售明细记录,财务对账放到最后了)"));
    }

    void refusedOrInvalidInputKeepsTheStatement_data()
    {
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("message");
        // Value the progress bar holds after the refused build: the empty-field checks stop at 0,
        // while the invalid date is rejected only after the bar has reached 10.
        QTest::addColumn<int>("bar");
        QTest::newRow("no customer") << "" << "2024-02-01" << "客户名称不能为空！" << 0;
        QTest::newRow("no start") << "张三" << "" << "账期开始日期不能为空！" << 0;
        QTest::newRow("start not a day") << "张三" << "2024-13-01" << "'2024-13-01' is not a valid date" << 10;
    }
    void refusedOrInvalidInputKeepsTheStatement()
    {
        QFETCH(QString, customer);
        QFETCH(QString, start);
        QFETCH(QString, message);
        QFETCH(int, bar);
        StatementWindowFixture f;
        f.accounts.load(WorkedExample);
        TFormcwskgl &form = f.form();
        // A valid build first, so there is a statement that the refused build must leave
        // unchanged.
        enterPeriod(form, "张三", "2024-01-01", "2024-03-31");
        form.BitBtn1->click();
        const QStringList built = gridRows(form);
        enterPeriod(form, customer, start, "2024-03-31");
        form.BitBtn1->click();
        // Exactly one message is shown, the one for the bad field.
        QCOMPARE(f.prompts.messages(), QStringList{message});
        QCOMPARE(form.pgg1->value(), bar);
        QCOMPARE(gridRows(form), built);
        // The stored summary is still that of the first build.
        QCOMPARE(f.accounts.statementSummary(), QStringLiteral("200.00/400.00/300.00/300.00"));
    }

    void lookupAndDateButtonsFollowTheFocus()
    {
        StatementWindowFixture f;
        TFormcwskgl &form = f.form();
        // Focus-driven visibility needs an active window; without one, setFocus produces no focus
        // events.
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.Edit1->setFocus(Qt::TabFocusReason);
        // QTRY waits because the button appears only once the focus event has been delivered.
        QTRY_VERIFY(form.BitBtn9->isVisible());
        form.Edit2->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(form.BitBtn7->isVisible());
        // Moving the focus to a date field hides the customer field's button.
        QVERIFY(!form.BitBtn9->isVisible());

        // Accepts the date picker that the next click opens, with its preset date left as it is.
        answerNextDialog<TBrDateForm>([](TBrDateForm &picker) { picker.accept(); });
        form.BitBtn7->click();
        // The accepted picker writes the clock's day, hides its button and moves the focus on to
        // the end-date field.
        QCOMPARE(form.Edit2->text(), QStringLiteral("2024-04-02"));
        QVERIFY(!form.BitBtn7->isVisible());
        QCOMPARE(form.focusWidget(), form.Edit3);
    }

    void escapeKeepsTheWindowOpen_data()
    {
        QTest::addColumn<QString>("field");
        QTest::newRow("customer edit") << "Edit1";
        QTest::newRow("date edit") << "Edit2";
        QTest::newRow("statement grid") << "DBGridEh2";
    }

    void escapeKeepsTheWindowOpen()
    {
        QFETCH(QString, field);
        StatementWindowFixture f;
        TFormcwskgl &form = f.form();
        // The key click is sent only after the window is on screen, so the widget can take the
        // focus.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto *input = form.findChild<QWidget *>(field);
        QVERIFY(input);
        input->setFocus(Qt::TabFocusReason);
        // Escape is sent to the focused widget itself, so each of the three kinds of widget is
        // tested separately.
        QTest::keyClick(input, Qt::Key_Escape);
        QVERIFY(form.isVisible());
        // "返回" still leaves.
        form.BitBtn6->click();
        QVERIFY(!form.isVisible());
    }

    // --- two programs on one file ---

    // The other program builds after this one: what this window shows is no
    // longer in the scratch tables, so saving, printing or deleting it does
    // nothing but say so. Once the window shows the file's statement again,
    // the action works on that one.
    void anotherProgramsBuildStopsActionsOnTheShownStatement_data()
    {
        QTest::addColumn<StatementAction>("action");
        QTest::newRow("save") << StatementAction{"BitBtn3", "您确定要保存当前的对账数据吗？",
                                                 "数据保存成功，可以到历史对账查询里查询！"};
        QTest::newRow("print") << StatementAction{"BitBtn17", "", ""};
        QTest::newRow("delete current") << StatementAction{"BitBtn4", "您确定要删除当前对账数据吗？", "数据删除成功！"};
    }
    void anotherProgramsBuildStopsActionsOnTheShownStatement()
    {
        QFETCH(StatementAction, action);
        StatementWindowFixture f;
        // The print template is copied so the print action has something to render.
        copyShippedTemplates(f.data.folder(), {QStringLiteral("sdgck2w_dz.html")});
        // Records report runs instead of printing, so a test can check whether anything was
        // printed.
        RecordingReportOutput output;
        f.accounts.load(WorkedExample);
        f.accounts.load(OtherCustomer);
        TFormcwskgl &form = f.form();
        // This window builds first; the other program builds after it and replaces the scratch
        // tables' contents.
        f.build("张三", "2024-01-01", "2024-03-31");
        const QStringList shown = gridRows(form);
        const QJsonObject other = buildInOtherProgram(f.data.folder(), "李四", "2024-01-01", "2024-03-31");
        // The other program's build must have shown no prompts.
        QCOMPARE(other.value("prompts").toArray(), QJsonArray());
        // Fingerprint of the scratch table: the row count, the lowest and highest customer names
        // and the highest zdjh. The expected trailing space requires max(zdjh) to be an empty
        // string, since concatenating a NULL would make the whole value NULL.
        const QString otherStatement = "select count(*)||' '||min(khmc)||' '||max(khmc)||' '||max(zdjh) from x_cwmxb";
        QCOMPARE(f.accounts.column(otherStatement),
                 QStringList{QStringLiteral("%1 李四 李四 ").arg(other.value("rows").toInt())});
        // The sorted ids of both scratch tables, used to show that the refused action leaves them
        // untouched.
        const QString scratch = "select group_concat(iid) from (select iid from x_cwmxb union all select iid from "
                                "x_cwhzb order by 1)";
        const QStringList built = f.accounts.column(scratch);
        // What this program printed last stays while nothing new is printed.
        QCOMPARE(f.data.exec("insert into tb_mxb(djh,spmc,zdjh,ixh) values('20240401000001','旧商品','20240401000001_1',1)"),
                 1);
        const QString printTables = "select (select count(*) from tb_khb)||' '||group_concat(spmc) from tb_mxb";

        auto *button = form.findChild<QAbstractButton *>(action.button);
        QVERIFY(button);
        f.prompts.clear();
        f.prompts.answerYes();
        button->click();
        // The prompts expected are the action's question, when it has one, followed by the
        // replaced-statement message.
        QStringList said{ShownStatement::ReplacedMessage};
        if (!action.question.isEmpty())
            said.prepend(action.question);
        QCOMPARE(f.prompts.texts(), said);
        QCOMPARE(gridRows(form), shown);
        QCOMPARE(f.accounts.column(scratch), built);
        QCOMPARE(f.accounts.column(otherStatement),
                 QStringList{QStringLiteral("%1 李四 李四 ").arg(other.value("rows").toInt())});
        // Nothing was saved to the backup tables, and the leftover print row is still the only
        // one.
        QCOMPARE(f.accounts.column("select count(*) from x_cwmxb_bak"), QStringList{"0"});
        QCOMPARE(f.accounts.column("select count(*) from x_cwhzb_bak"), QStringList{"0"});
        QCOMPARE(f.accounts.column(printTables), QStringList{"0 旧商品"});
        QVERIFY(output.runs().isEmpty());
        // The progress bar did not move.
        QCOMPARE(form.pgg1->value(), 0);

        // Back on the first page the window shows the file's statement, and the action takes that one.
        form.pgc->setCurrentWidget(form.TabSheet2);
        form.pgc->setCurrentWidget(form.TabSheet1);
        QCOMPARE(form.DBGridEh2->model()->rowCount(), other.value("rows").toInt());
        f.prompts.clear();
        f.prompts.answerYes();
        button->click();
        // The same click now runs the action on the reloaded statement and ends with its success
        // message, if it has one.
        QCOMPARE(f.prompts.messages(), action.done.isEmpty() ? QStringList() : QStringList{action.done});
        if (action.button == "BitBtn3")
            QCOMPARE(f.accounts.column("select group_concat(distinct khmc) from x_cwmxb_bak"), QStringList{"李四"});
        if (action.button == "BitBtn17") {
            QCOMPARE(output.runs().size(), 1);
            QCOMPARE(f.accounts.column("select group_concat(distinct khmc) from tb_mxb"), QStringList{"李四"});
        }
        if (action.button == "BitBtn4")
            QCOMPARE(f.accounts.column("select count(*) from x_cwmxb"), QStringList{"0"});
    }

    // The export writes the rows the grid holds: the statement shown, after
    // the other program's build too.
    void exportAfterAnotherProgramsBuildWritesTheStatementShown()
    {
        StatementWindowFixture f;
        f.accounts.load(WorkedExample);
        f.accounts.load(OtherCustomer);
        TFormcwskgl &form = f.form();
        f.build("张三", "2024-01-01", "2024-03-31");
        QCOMPARE(buildInOtherProgram(f.data.folder(), "李四", "2024-01-01", "2024-03-31").value("prompts").toArray(),
                 QJsonArray());
        f.prompts.clear();
        // Exports the grid to a new file in the data folder with BitBtn5, answering the file
        // prompt, and returns the path; empty means no file was written.
        const QString path = exportToNewFile(f.prompts, f.data.folder(), form.BitBtn5);
        QVERIFY(!path.isEmpty());
        QCOMPARE(f.prompts.messages(), QStringList{"数据导出完毕！"});
        const QJsonObject sheet = readXlsBack(path);
        // Eleven rows: the header row plus the ten rows of the grid.
        QCOMPARE(sheet["nrows"].toInt(), 11);
        QStringList exported;
        // Rows 1 to 10 are compared with the grid's date and goods columns, which proves the
        // export used this window's statement and not the file's current one.
        for (int row = 1; row < 11; ++row)
            exported << xlsCell(sheet, row, 0).at(1).toVariant().toString() + QLatin1Char(' ') +
                            xlsCell(sheet, row, 2).at(1).toVariant().toString();
        QCOMPARE(exported, gridRows(form));
        QCOMPARE(exported.at(1), QStringLiteral("2024-01-05 G1"));
    }

    // The other program builds its statement while this one's is staged:
    // the scratch tables then hold this one's rows alone, under new ids, with
    // its summary; neither build writes a receipt.
    void twoBuildsAtOnceKeepTheirRowsApart()
    {
        StatementWindowFixture f;
        constexpr int Lines = 2000;
        // addSalesLines returns how many lines it stored; the two receipts are added separately
        // below.
        QCOMPARE(f.accounts.addSalesLines("张三", Lines, "阿莫西林胶囊", QDate(2024, 1, 1), 59), Lines);
        f.accounts.load({"receipt 2024-01-25 150 R czy=001", "receipt 2024-02-15 50 R czy=003"});
        f.accounts.load(OtherCustomer);
        // Snapshot of the receipts' marks; at the end it shows that neither build wrote to a
        // receipt.
        const QStringList marks = f.accounts.receiptMarks();
        TFormcwskgl &form = f.form();
        // A build with nothing running alongside gives the reference rows, the summary and the
        // last id that autoincrement had given to x_cwmxb.
        f.build("张三", "2024-01-01", "2024-03-31");
        const QStringList alone = f.accounts.statementRows("pxdrq, iid", Now.date());
        const QString summaryAlone = f.accounts.statementSummary();
        const int given = f.data.scalar("select seq from sqlite_sequence where name='x_cwmxb'").toInt();

        QJsonObject other;
        // The other program is started from a progress handler: once the bar counts lines and has
        // reached half of them, the helper runs synchronously in the middle of this build. The
        // isEmpty check runs it only once.
        connect(form.pgg1, &QProgressBar::valueChanged, this, [&](int value) {
            if (other.isEmpty() && form.pgg1->maximum() == Lines && value >= Lines / 2)
                other = buildInOtherProgram(f.data.folder(), "李四", "2024-01-01", "2024-03-31");
        });
        form.BitBtn1->click();
        QCOMPARE(other.value("prompts").toArray(), QJsonArray());
        QVERIFY(other.value("rows").toInt() > 0);
        QVERIFY(f.prompts.shown().isEmpty());
        QCOMPARE(f.accounts.statementRows("pxdrq, iid", Now.date()), alone);
        QCOMPARE(f.accounts.statementSummary(), summaryAlone);
        QCOMPARE(f.accounts.column("select group_concat(distinct khmc) from (select khmc from x_cwmxb union all "
                                   "select khmc from x_cwhzb)"),
                 QStringList{"张三"});
        QCOMPARE(f.accounts.column("select count(*) from x_cwhzb"), QStringList{"1"});
        // After every id the other program's build was given.
        QCOMPARE(f.data.scalar("select min(iid) from x_cwmxb").toInt(), given + other.value("rows").toInt() + 1);
        QCOMPARE(f.accounts.receiptMarks(), marks);
        QCOMPARE(form.DBGridEh2->model()->rowCount(), alone.size());

        f.prompts.answerYes();
        form.BitBtn3->click();
        QCOMPARE(f.prompts.messages(), QStringList{"数据保存成功，可以到历史对账查询里查询！"});
        QCOMPARE(f.accounts.column("select count(*) from x_cwmxb_bak"), QStringList{QString::number(alone.size())});
    }

    void leavingClosesTheQueriesAndKeepsTheStatement()
    {
        StatementWindowFixture f;
        f.accounts.load(WorkedExample);
        TFormcwskgl &form = f.form();
        enterPeriod(form, "张三", "2024-01-01", "2024-03-31");
        form.BitBtn1->click();
        // Both queries are opened on a backup table so the test can show that leaving the window
        // closes them.
        for (Query *q : {DemoDM->qckhzcx, DemoDM->qckmxcx}) {
            q->setSql("select * from x_cwhzb_bak order by iid");
            q->open();
        }
        form.BitBtn12->click();
        QVERIFY(!form.isVisible());
        for (Query *q : {DemoDM->qcwhzbd, DemoDM->qckhzcx, DemoDM->qckmxcx})
            QVERIFY(!q->isOpen());
        // Leaving keeps all ten rows of the statement in the scratch table.
        QCOMPARE(f.accounts.column("select count(*) from x_cwmxb"), QStringList{"10"});
    }
};

QTEST_MAIN(TestStatementWindow)
#include "tst_statementwindow.moc"
