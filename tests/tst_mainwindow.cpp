/*
 * Starts the main window the way each program kind does and checks what it shows and does. init
 * fixes Clock at 2026-12-13 09:30, so dated numbers, purges and date presets are predictable.
 * StartedWindow creates the global settings before the window and destroys them after it. The
 * cases cover the tabs per kind, the function-key shortcuts, each way a broken database ends the
 * start, the announcer's purge and presets, problems reported without a box, loading on user tab
 * switches, the running-instance notice over a local socket, and the next document numbers.
 */
#include "core/AnnouncerInstance.h"
#include "core/DataMod.h"
#include "core/Global.h"
#include "core/MainWindow.h"
#include "core/ProblemNotice.h"
#include "core/temp.h"
#include "platform/Clock.h"
#include "platform/Gbk.h"
#include "sales/SalesHandlers.h"
#include "support/ReadOnlyFile.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"
#include "support/TestDatabase.h"
#include "support/Waiting.h"

#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>
#include <memory>

namespace {

// Object names of the visible tabs, in tab order.
QStringList visibleTabs(TFormmain &window)
{
    QStringList names;
    for (int i = 0; i < window.pg1->count(); ++i)
        if (window.pg1->isTabVisible(i))
            names << window.pg1->widget(i)->objectName();
    return names;
}

// A started program: settings object, window and data module as the entry makes them.
struct StartedWindow {
    explicit StartedWindow(ProgramKind kind)
    {
        GlobalSettings = new TGlobal;
        window = std::make_unique<TFormmain>(kind);
    }
    ~StartedWindow()
    {
        // The window goes first so it never outlives the settings object it was built with.
        window.reset();
        delete GlobalSettings;
        GlobalSettings = nullptr;
    }
    std::unique_ptr<TFormmain> window;
};

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void init() { Clock::setNow(QDateTime(QDate(2026, 12, 13), QTime(9, 30))); }
    // Clears the fixed time from init so no later test inherits it.
    void cleanup() { Clock::setNow(QDateTime()); }

    void visibleTabsPerProgram()
    {
        TempProgramFolder folder;
        {
            StartedWindow announcer(ProgramKind::Announcer);
            QCOMPARE(visibleTabs(*announcer.window), QStringList{"TabSheet8"});
            QCOMPARE(announcer.window->pg1->currentWidget(), announcer.window->TabSheet8);
            QCOMPARE(announcer.window->windowTitle(), QStringLiteral("语音播报软件,请不要关闭此软件！"));
            QCOMPARE(announcer.window->size(), QSize(850, 451));
            QVERIFY(!announcer.window->N7->isVisible());
        }
        StartedWindow desk(ProgramKind::Desk);
        QCOMPARE(visibleTabs(*desk.window), (QStringList{"TabSheet1", "TabSheet9", "TabSheet4", "TabSheet5"}));
        QCOMPARE(desk.window->size(), QSize(882, 639));
        QVERIFY(desk.window->N7->isVisible());
        QVERIFY(desk.window->N9->isVisible());
        QVERIFY(!desk.window->N8->isVisible());
        QVERIFY(!desk.window->N2->isVisible());
    }

    void functionKeysReachTheirActionsFromAnyPage()
    {
        TestDataModule data(QStringLiteral("Quendel"));
        StartedWindow started(ProgramKind::Desk);
        TFormmain &w = *started.window;
        w.show();
        // The keys are window shortcuts: they work only in the active window.
        w.activateWindow();
        // Shortcuts fire only in the active window, so the test waits for activation before
        // sending keys.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        const std::pair<Qt::Key, QAction *> keys[] = {{Qt::Key_F2, w.N7}, {Qt::Key_F3, w.N8}, {Qt::Key_F4, w.N9},
                                                      {Qt::Key_F5, w.N2}, {Qt::Key_F6, w.N3}, {Qt::Key_F7, w.N4},
                                                      {Qt::Key_F8, w.N5}};
        QWidget *focusTargets[] = {w.Edit50, w.Edit43, w.Edit46, w.Edit41};
        QWidget *pages[] = {w.TabSheet1, w.TabSheet9, w.TabSheet4, w.TabSheet5};
        // On each page an edit holds focus. Every key must still trigger its action exactly once,
        // so a focused edit must not swallow the shortcut.
        for (int p = 0; p < 4; ++p) {
            w.showPage(pages[p]);
            focusTargets[p]->setFocus();
            QTRY_COMPARE(QApplication::focusWidget(), focusTargets[p]);
            for (const auto &[key, action] : keys) {
                QSignalSpy triggered(action, &QAction::triggered);
                QTest::keyClick(focusTargets[p], key);
                // The action's name becomes the failure message, so a failure shows which key
                // missed.
                QVERIFY2(triggered.count() == 1, qPrintable(action->objectName()));
            }
        }
    }

    void missingOrCorruptDatabaseEndsWithDataError_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("missing") << "missing";
        QTest::newRow("not a database") << "garbage";
        QTest::newRow("without the system's tables") << "queue only";
        QTest::newRow("a table without a column") << "no column";
        QTest::newRow("read-only") << "read-only";
    }

    void missingOrCorruptDatabaseEndsWithDataError()
    {
        QFETCH(QString, kind);
        TempProgramFolder folder;
        const QString path = folder.file(QStringLiteral("kqrDemo.mdb"));
        if (kind == "garbage") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("this is not a database file at all");
        } else if (kind != "missing") {
            // The broken variants start from a valid database and are changed through a separate
            // connection named "maker".
            createTestDatabase(path);
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("maker"));
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery q(db);
            if (kind == "queue only") {
                // Every table except x_yyb and SQLite's own tables is listed and then dropped.
                QVERIFY(q.exec(QStringLiteral("select name from sqlite_master where type='table' and "
                                              "name not like 'sqlite%' and name <> 'x_yyb'")));
                QStringList others;
                while (q.next())
                    others << q.value(0).toString();
                for (const QString &table : std::as_const(others))
                    QVERIFY(q.exec(QStringLiteral("drop table ") + table));
            } else if (kind == "no column") {
                QVERIFY(q.exec(QStringLiteral("alter table x_pdhmb drop column sj")));
            }
            // Every query and handle on the connection has to be released before removeDatabase,
            // or Qt warns that the connection is still in use.
            q.finish();
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("maker"));
        }
        ScriptedPrompts prompts;
        StartedWindow started(ProgramKind::Announcer);
        TDemoDM dm;
        {
            // Only the read-only row passes the database path; the other rows pass an empty path.
            // The scope ends right after FormShow.
            const ReadOnlyFile readOnly(kind == "read-only" ? path : QString());
            started.window->FormShow();
        }
        // Every variant ends the same way: one "data error" message, the program ended, and tyy
        // not running.
        QCOMPARE(prompts.messages(), QStringList{"data error"});
        QVERIFY(started.window->programEnded());
        QVERIFY(!started.window->tyy->isActive());
        // A failed start must not create the missing file.
        if (kind == "missing")
            QVERIFY(!QFile::exists(folder.file(QStringLiteral("kqrDemo.mdb"))));
    }

    void announcerStartPurgesSpokenRowsOfOtherDays()
    {
        TestDataModule data;
        const char *insert = "insert into x_yyb (nr, bz, drq) values (:nr, :bz, :drq)";
        // 2026-12-12 is the day before the fixed clock. Only the row that is both spoken (bz Y)
        // and from another day is removed.
        data.exec(insert, {{"nr", "old spoken"}, {"bz", "Y"}, {"drq", "2026-12-12"}});
        data.exec(insert, {{"nr", "old unspoken"}, {"bz", "N"}, {"drq", "2026-12-12"}});
        data.exec(insert, {{"nr", "today spoken"}, {"bz", "Y"}, {"drq", "2026-12-13"}});
        data.exec(insert, {{"nr", "today unspoken"}, {"bz", "N"}, {"drq", "2026-12-13"}});
        StartedWindow started(ProgramKind::Announcer);
        started.window->FormShow();
        QVERIFY(!started.window->programEnded());
        // Rows are concatenated in iid order so the remaining set is compared in a fixed order.
        QCOMPARE(data.scalar("select group_concat(nr, ',') from (select nr from x_yyb order by iid)").toString(),
                 QStringLiteral("old unspoken,today spoken,today unspoken"));
        QVERIFY(started.window->tyy->isActive());
        started.window->tyy->stop();
    }

    void showStepPresetsAndWritesSettings()
    {
        TestDataModule data;
        data.exec("insert into x_waitb (xm, drq, sj, zt) values ('张三', '2026-12-13', '2026-12-13 08:00:00', '否')");
        data.exec("insert into x_waitb (xm, drq, sj, zt) values ('李四', '2026-12-12', '2026-12-12 08:00:00', '否')");
        // B2 is inserted before A1, so the combo box's order shows whether it sorts.
        data.exec("insert into x_zbhb (zbh) values ('B2'), ('A1')");
        {
            QFile ini(data.folder() + "Vocamo.ini");
            QVERIFY(ini.open(QIODevice::WriteOnly));
            // The settings file is written GBK-encoded with CRLF line ends. It has an empty rate,
            // a ss_qz value and a strdjjy value.
            ini.write(Gbk::encode(QStringLiteral("[judge]\r\nstryysd=\r\nss_qz=否\r\nstrdjjy=Y\r\n")));
        }
        data.exec("insert into x_djmxlsb (djh, spmc) values ('20261201000001', '可乐')");
        StartedWindow started(ProgramKind::Announcer);
        TFormmain &w = *started.window;
        installSalesHandlers(w);
        w.FormShow();
        w.tyy->stop();
        // The new slip of every start empties the slip lines.
        QCOMPARE(data.scalar("select count(*) from x_djmxlsb").toInt(), 0);
        // The dated number for the fixed day, sequence 000001.
        QCOMPARE(w.Edit2->text(), QStringLiteral("20261213000001"));
        // The empty rate in the file becomes -2.
        QCOMPARE(w.spnedt_Width->value(), -2);
        QCOMPARE(w.Edit43->text(), QStringLiteral("2026-12-13"));
        // Edit14 is set one month before today; Edit71 and Edit72 hold the first and last day of
        // the current month.
        QCOMPARE(w.Edit14->text(), QStringLiteral("2026-11-13"));
        QCOMPARE(w.Edit71->text(), QStringLiteral("2026-12-01"));
        QCOMPARE(w.Edit72->text(), QStringLiteral("2026-12-31"));
        QCOMPARE(w.cbzh->count(), 2);
        QCOMPARE(w.cbzh->itemText(0), QStringLiteral("A1"));
        // The list is filled and sorted (A1 first), but nothing is selected.
        QCOMPARE(w.cbzh->currentIndex(), -1);
        QCOMPARE(w.cbzh->currentText(), QString());
        QCOMPARE(w.cbqz->currentText(), QStringLiteral("否"));
        QCOMPARE(w.Edit41->text(), QStringLiteral("取药"));
        // Only today's waiting row is loaded; yesterday's 李四 is left out.
        QCOMPARE(DemoDM->qwcx->recordCount(), 1);
        QCOMPARE(w.DBGrid13->model()->data(w.DBGrid13->model()->index(0, 1)).toString(), QStringLiteral("张三"));
        QCOMPARE(w.DBGrid13->model()->data(w.DBGrid13->model()->index(0, 0)).toInt(), 1);

        // A fresh TGlobal reads the file back, showing what the start wrote: the -2 rate and
        // folder defaults under the data folder.
        TGlobal reread;
        QCOMPARE(reread.VoiceRate, QStringLiteral("-2"));
        QCOMPARE(reread.RememberCustomerPrice, QStringLiteral("N"));
        QCOMPARE(reread.AutoBackupFolder, data.folder() + "backup");
        QCOMPARE(reread.PrintPicture, data.folder() + "logo.bmp");
        QCOMPARE(w.Edit28->text(), data.folder() + "logo.bmp");
    }

    // An unattended announcer reports what went wrong at its start without a
    // box and polls all the same; a bad rate falls back to the default.
    void troubleAtStartIsReportedAndTheLoopStarts_data()
    {
        QTest::addColumn<QString>("trouble");
        QTest::addColumn<QString>("problem");
        // A non-number and an out-of-range rate both fall back to -2, with the rejected text
        // quoted in the problem.
        QTest::newRow("rate not a number") << "abc" << "语音播放速度“abc”无效，已改用 -2";
        QTest::newRow("rate out of range") << "25" << "语音播放速度“25”无效，已改用 -2";
        QTest::newRow("settings file not writable") << "unwritable" << "Unable to write to <ini>";
    }
    void troubleAtStartIsReportedAndTheLoopStarts()
    {
        QFETCH(QString, trouble);
        QFETCH(QString, problem);
        TestDataModule data;
        if (trouble != "unwritable") {
            QFile ini(data.folder() + "Vocamo.ini");
            QVERIFY(ini.open(QIODevice::WriteOnly));
            ini.write("[Judge]\r\nstryysd=" + trouble.toLatin1() + "\r\n");
        }
        ScriptedPrompts prompts;
        StartedWindow started(ProgramKind::Announcer);
        TFormmain &w = *started.window;
        if (trouble == "unwritable")
            GlobalSettings->IniFileName = data.folder() + "missing/Vocamo.ini";
        // The expected message quotes the actual settings path.
        problem.replace("<ini>", GlobalSettings->IniFileName);
        runGuarded([&] { w.FormShow(); });
        // Nothing is shown in a box; the problem only appears in the problems label, and polling
        // still starts.
        QVERIFY(prompts.shown().isEmpty());
        QCOMPARE(w.problems->text(), problem);
        QVERIFY(w.tyy->isActive());
        QCOMPARE(GlobalSettings->VoiceRate, QStringLiteral("-2"));
        QCOMPARE(w.spnedt_Width->value(), -2);
        w.tyy->stop();
        if (trouble == "unwritable")
            GlobalSettings->IniFileName = data.folder() + "Vocamo.ini";
        else
            QCOMPARE(TGlobal().VoiceRate, QStringLiteral("-2"));
    }

    void pageSwitchByCodeLoadsNothingButByUserDoes()
    {
        TestDataModule data(QStringLiteral("Quendel"));
        data.exec("insert into x_pdhmb (pdhm, sj, drq) values ('张三', '2026-12-13 09:00:00', '2026-12-13')");
        StartedWindow started(ProgramKind::Desk);
        TFormmain &w = *started.window;
        w.presetQueryScreens();
        QSignalSpy logQuery(w.BitBtn61, &QAbstractButton::clicked);
        // Switching pages from code must not run the log query.
        w.showPage(w.TabSheet9);
        QCOMPARE(logQuery.count(), 0);
        w.showPage(w.TabSheet1);
        // A change made through the tab bar counts as the user's, so it clicks BitBtn61 once.
        w.pg1->tabBar()->setCurrentIndex(w.pg1->indexOf(w.TabSheet9));
        QCOMPARE(logQuery.count(), 1);
        // Moving to TabSheet4 through the tab bar opens the operators list, whose first record has
        // code 861.
        w.pg1->tabBar()->setCurrentIndex(w.pg1->indexOf(w.TabSheet4));
        QVERIFY(DemoDM->qzg->isOpen());
        QCOMPARE(DemoDM->qzg->fieldText("py"), QStringLiteral("861"));
    }

    void runningNoticeThroughTheLocalSocket()
    {
        TestDataModule data;
        ScriptedPrompts prompts;
        StartedWindow started(ProgramKind::Announcer);
        QLocalSocket socket;
        // The server accepts a connection under the instance's server name.
        socket.connectToServer(AnnouncerInstance::serverName());
        QVERIFY(socket.waitForConnected(WaitForConditionMs));
        socket.write("0x1401");
        socket.flush();
        // Receiving the message makes the window show the already-running notice; the test waits
        // for it with a timeout.
        QTRY_COMPARE_WITH_TIMEOUT(prompts.shown().size(), 1, WaitForConditionMs);
        QCOMPARE(prompts.shown().first().caption, QStringLiteral("信息"));
        QCOMPARE(prompts.shown().first().text, QStringLiteral("程序\" nuvarapp_kqrvox \"已经运行了。"));
    }

    void documentNumbers()
    {
        TestDataModule data;
        // With empty tables, each kind of number starts at sequence 1.
        QCOMPARE(NextDailySlipNumber(), QStringLiteral("001"));
        QCOMPARE(NextDatedNumber(), QStringLiteral("20261213000001"));
        QCOMPARE(NextReceiptNumber(), QStringLiteral("HK26121300100001"));

        const char *slip = "insert into x_djhzb (sgdh, drq) values (:s, :d)";
        data.exec(slip, {{"s", "009"}, {"d", "2026-12-13"}});
        // Yesterday's "500" is ignored; only today's slips count, so "009" leads to "010".
        data.exec(slip, {{"s", "500"}, {"d", "2026-12-12"}});
        QCOMPARE(NextDailySlipNumber(), QStringLiteral("010"));
        data.exec(slip, {{"s", "999"}, {"d", "2026-12-13"}});
        // The maximum is taken as a number: text order would pick "999", but "1000" wins.
        data.exec(slip, {{"s", "1000"}, {"d", "2026-12-13"}});
        // Numeric maximum: after "1000" comes "1001", never "1000" again.
        QCOMPARE(NextDailySlipNumber(), QStringLiteral("1001"));
        // A slip number that is not numeric does not affect the maximum.
        data.exec(slip, {{"s", "A1"}, {"d", "2026-12-13"}});
        QCOMPARE(NextDailySlipNumber(), QStringLiteral("1001"));

        const char *line = "insert into x_djmxb (djh) values (:d)";
        data.exec(line, {{"d", "20261212000007"}});
        // Only numbers with today's date prefix count, so yesterday's 000007 is ignored.
        QCOMPARE(NextDatedNumber(), QStringLiteral("20261213000001"));
        data.exec(line, {{"d", "20261213000001"}});
        QCOMPARE(NextDatedNumber(), QStringLiteral("20261213000002"));
        data.exec(line, {{"d", "20261213999999"}});
        // A sequence past 999999 gets longer and continues counting, from 1000000 to 1000001.
        data.exec(line, {{"d", "202612131000000"}});
        QCOMPARE(NextDatedNumber(), QStringLiteral("202612131000001"));
        data.exec(line, {{"d", "20261213ABC"}});
        // A date prefix followed by non-digits is ignored.
        QCOMPARE(NextDatedNumber(), QStringLiteral("202612131000001"));

        const char *receipt = "insert into x_hkb (zddh) values (:z)";
        data.exec(receipt, {{"z", "HK26121300100009"}});
        // The receipt number keeps its prefix and width and adds 1 to the highest stored one.
        QCOMPARE(NextReceiptNumber(), QStringLiteral("HK26121300100010"));
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
