/*
 * Exercises the desk program's main window against a scratch database: start-up with a scripted
 * login, the exit status the program entry returns, the hourly backup copy taken on close, and
 * mouse-wheel handling on the waiting grid. Each test builds a TestDataModule first and then a
 * Desk. The Desk owns a fresh TGlobal and the window, so the window is built while GlobalSettings
 * is set and destroyed before it is freed. Login runs through a callback, usually loginAs, which
 * fills the operator globals and reports success. Tests that pin Clock get the real time back in
 * cleanup.
 */
#include "calling/CallingHandlers.h"
#include "core/DataMod.h"
#include "core/Global.h"
#include "core/ProgramRun.h"
#include "desk/DeskHandlers.h"
#include "desk/DeskMainWindow.h"
#include "platform/Clock.h"
#include "platform/FileSystemKind.h"
#include "support/ScriptedPrompts.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QWheelEvent>
#include <QtTest>
#include <memory>

namespace {

// A desk window whose login is scripted.
struct Desk {
    // GlobalSettings is created first because the window is constructed on the next line. The
    // login callback is moved into the window, which calls it from FormShow.
    explicit Desk(std::function<bool()> login)
    {
        GlobalSettings = new TGlobal;
        window = std::make_unique<DeskMainWindow>(std::move(login));
    }
    // Teardown runs in reverse order, so the window never outlives the settings it was built with.
    // Nulling the pointer leaves the global empty for the next Desk.
    ~Desk()
    {
        window.reset();
        delete GlobalSettings;
        GlobalSettings = nullptr;
    }
    std::unique_ptr<DeskMainWindow> window;
};

// Logs an operator in without a dialog. It always returns true, so it can be the last term of a
// login callback, as in networkShare && loginAs(...).
bool loginAs(const QString &code, const QString &name, const QString &rights)
{
    CurrentOperatorCode = code;
    CurrentOperatorName = name;
    CurrentOperatorRights = rights;
    LoggedIn = true;
    return true;
}

// Reads every waiting name in a database copy through a separate named SQLite connection, joined
// by commas in the order group_concat returns them. The handle lives in an inner scope so it is
// gone before removeDatabase runs. If the file does not open, or the table has no rows, the result
// is an empty string.
QString nameInCopy(const QString &path)
{
    const QString connection = QStringLiteral("copy-check");
    QString name;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(QStringLiteral("select group_concat(xm) from x_waitb"), db);
            if (q.next())
                name = q.value(0).toString();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return name;
}

// Sends one synchronous wheel event at (5,5) of target. delta is the vertical angle and sideways
// the horizontal one, both in eighths of a degree, so 120 is one standard notch.
void wheel(QWidget *target, int delta, int sideways = 0)
{
    QWheelEvent event(QPointF(5, 5), target->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(sideways, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

} // namespace

class TestDesk : public QObject {
    Q_OBJECT
private slots:
    // Drops any pinned time so that Clock reads the real time again.
    void cleanup() { Clock::setNow(QDateTime()); }

    void abandonedLoginEndsTheProgram()
    {
        TestDataModule data(QStringLiteral("Quendel"));
        Desk desk([] { return false; });
        desk.window->FormShow();
        // A login that is left ends the program before the waiting query is ever opened.
        QVERIFY(desk.window->programEnded());
        QVERIFY(!DemoDM->qwcx->isOpen());
    }

    // What the program entry returns to the shell.
    void exitStatusOfAnEndedStart_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<bool>("withDatabase");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("networkShare");
        // This is the message both programs show when their database file lies on a network share.
        const QString shared = QStringLiteral("数据库文件在网络共享文件夹中，不能多台电脑同时使用……");
        // A desk whose login is left exits with 0 and no message. A missing database, or a file on
        // a share, gives exactly one message and status 1.
        QTest::newRow("desk: login left") << "Quendel" << true << 0 << QStringList{} << false;
        QTest::newRow("announcer: no database") << "Vocamo" << false << 1 << QStringList{"data error"} << false;
        QTest::newRow("announcer: network share") << "Vocamo" << true << 1 << QStringList{shared} << true;
        QTest::newRow("desk: network share") << "Quendel" << true << 1 << QStringList{shared} << true;
    }

    void exitStatusOfAnEndedStart()
    {
        QFETCH(QString, program);
        QFETCH(bool, withDatabase);
        QFETCH(int, status);
        QFETCH(QStringList, messages);
        QFETCH(bool, networkShare);
        TempProgramFolder folder(program);
        if (withDatabase)
            createTestDatabase(folder.file(QStringLiteral("kqrDemo.mdb")));
        ScriptedPrompts prompts;
        // The probe is replaced so that every path reports an nfs4 mount.
        if (networkShare)
            FileSystemKind::setProbeForTests([](const QString &) { return FileSystemKind::Mount{0x6969, "nfs4"}; });
        // The guard restores the real probe even when a QCOMPARE below returns early.
        const auto realProbe = qScopeGuard([] { FileSystemKind::setProbeForTests({}); });
        ProgramParts parts;
        if (program == "Quendel") {
            // The desk reaches the file once its operator has logged in.
            parts.createMainWindow = [networkShare] {
                // The login succeeds only in the network-share row. The plain desk row therefore
                // ends at login, while the share row gets past it and meets the file check.
                return new DeskMainWindow([networkShare] { return networkShare && loginAs("861", "管理员", "所有|"); });
            };
            parts.installHandlers = installDeskHandlers;
        } else {
            parts.createMainWindow = [] { return new TFormmain(ProgramKind::Announcer); };
            parts.installHandlers = installAnnouncerHandlers;
        }
        QCOMPARE(runMainWindow(parts), status);
        QCOMPARE(prompts.messages(), messages);
    }

    void showStepFillsRightsAndOpensTheCallingPage()
    {
        TestDataModule data(QStringLiteral("Quendel"));
        // The queue row is dated earlier in the month than the pinned time. Its count afterwards
        // shows whether the show step removed old rows.
        Clock::setNow(QDateTime(QDate(2026, 12, 13), QTime(8, 0)));
        data.exec("insert into x_yyb (nr, bz, drq) values ('请旧取药', 'Y', '2026-12-01')");
        Desk desk([] { return loginAs("861", "管理员", "所有|"); });
        desk.window->FormShow();
        QVERIFY(!desk.window->programEnded());
        // The rights string "所有|" appears as "所有\n": the separator becomes a line break, which
        // leaves two text blocks, the second one empty.
        QCOMPARE(desk.window->Memo2->toPlainText(), QStringLiteral("所有\n"));
        QCOMPARE(desk.window->Memo2->document()->blockCount(), 2);
        // After the show step the calling page, TabSheet1, is the current one, and ComboBox2 holds
        // the logged-in operator's name.
        QCOMPARE(desk.window->pg1->currentWidget(), desk.window->TabSheet1);
        QCOMPARE(desk.window->ComboBox2->currentText(), QStringLiteral("管理员"));
        QVERIFY(DemoDM->qwcx->isOpen());
        // The desk purges nothing and starts no timer.
        QCOMPARE(data.scalar("select count(*) from x_yyb").toInt(), 1);
        QVERIFY(!desk.window->tyy->isActive());
        QVERIFY(desk.window->TNIcon1 == nullptr);
    }

    void closeCopiesOncePerHour()
    {
        TestDataModule data(QStringLiteral("Quendel"));
        Desk desk([] { return loginAs("861", "管理员", "所有|"); });
        // The folder is given without a trailing slash, and the copies land inside it.
        GlobalSettings->AutoBackupFolder = data.folder() + "backup";
        const QString backup = data.folder() + "backup/";

        data.exec("insert into x_waitb (xm, drq, sj, zt) values ('张三', '2026-12-13', '2026-12-13 14:00:00', '否')");
        // The 14:05 and 14:50 copies fall in the same hour, so both write one file named
        // yyyyMMddHH followed by kqrDemo.mdb. The second copy replaces the first, which is why
        // that one file holds both names.
        DeskMainWindow::copyDatabaseToBackupFolder(QDateTime(QDate(2026, 12, 13), QTime(14, 5)));
        data.exec("insert into x_waitb (xm, drq, sj, zt) values ('李四', '2026-12-13', '2026-12-13 14:30:00', '否')");
        DeskMainWindow::copyDatabaseToBackupFolder(QDateTime(QDate(2026, 12, 13), QTime(14, 50)));
        QCOMPARE(QDir(backup).entryList(QDir::Files), QStringList{"2026121314kqrDemo.mdb"});
        QCOMPARE(nameInCopy(backup + "2026121314kqrDemo.mdb"), QStringLiteral("张三,李四"));

        // 15:01 starts a new hour, so a second file appears beside the first.
        DeskMainWindow::copyDatabaseToBackupFolder(QDateTime(QDate(2026, 12, 13), QTime(15, 1)));
        QCOMPARE(QDir(backup).entryList(QDir::Files),
                 (QStringList{"2026121314kqrDemo.mdb", "2026121315kqrDemo.mdb"}));
    }

    void closeStepCopiesAfterDisconnecting()
    {
        TestDataModule data(QStringLiteral("Quendel"));
        // 9:15 produces the hour-09 file name checked below.
        Clock::setNow(QDateTime(QDate(2026, 12, 13), QTime(9, 15)));
        Desk desk([] { return loginAs("861", "管理员", "所有|"); });
        desk.window->FormShow();
        // Closing runs the close step. The connection is down and the hourly copy exists
        // afterwards.
        desk.window->close();
        QVERIFY(!DemoDM->isConnected());
        QVERIFY(QFile::exists(data.folder() + "backup/2026121309kqrDemo.mdb"));
    }

    void backupFolderUnderMissingParentGivesNothing()
    {
        TestDataModule data(QStringLiteral("Quendel"));
        ScriptedPrompts prompts;
        Desk desk([] { return loginAs("861", "管理员", "所有|"); });
        // The backup folder's parent does not exist. The copy creates neither folder and shows no
        // prompt.
        GlobalSettings->AutoBackupFolder = data.folder() + "missing/backup";
        DeskMainWindow::copyDatabaseToBackupFolder(QDateTime(QDate(2026, 12, 13), QTime(14, 5)));
        QVERIFY(!QDir(data.folder() + "missing").exists());
        QVERIFY(prompts.shown().isEmpty());
    }

    void wheelMovesTheFocusedGridOneRowPerMessage()
    {
        TestDataModule data(QStringLiteral("Quendel"));
        Clock::setNow(QDateTime(QDate(2026, 12, 13), QTime(8, 0)));
        // Five waiting rows, one minute apart, give the grid record numbers 0 to 4.
        for (int i = 0; i < 5; ++i)
            data.exec("insert into x_waitb (xm, drq, sj, zt) values (:xm, '2026-12-13', :sj, '否')",
                      {{"xm", QString("人%1").arg(i)}, {"sj", QString("2026-12-13 08:0%1:00").arg(i)}});
        Desk desk([] { return loginAs("861", "管理员", "所有|"); });
        DeskMainWindow &w = *desk.window;
        w.FormShow();
        w.show();
        // The wheel handling depends on which widget has the focus, so the window must be exposed
        // and the grid focused before any event is sent.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.DBGrid13->setFocus();
        QTRY_VERIFY(w.DBGrid13->hasFocus());
        QCOMPARE(DemoDM->qwcx->recNo(), 0);
        // Each event carries three notches' worth (-360) yet moves only one row, so three events
        // take the record from 0 to 3.
        for (int notch = 0; notch < 3; ++notch)
            wheel(w.DBGrid13->viewport(), -120 * 3); // toward the user, a long turn each time
        QCOMPARE(DemoDM->qwcx->recNo(), 3);
        // From row 3, the first event reaches row 4, the last row, and the second has nowhere
        // further to go.
        wheel(w.DBGrid13->viewport(), -120);
        wheel(w.DBGrid13->viewport(), -120);
        QCOMPARE(DemoDM->qwcx->recNo(), 4); // stays on the last row
        // A positive delta moves back up one row.
        wheel(w.DBGrid13->viewport(), 120);
        QCOMPARE(DemoDM->qwcx->recNo(), 3);

        // A touchpad's sideways scroll and a zero-distance event pass unchanged.
        wheel(w.DBGrid13->viewport(), 0, -120);
        // A mostly sideways event with a small vertical part of 10 is treated like the pure
        // sideways ones.
        wheel(w.DBGrid13->viewport(), 0, 120);
        wheel(w.DBGrid13->viewport(), 0);
        wheel(w.DBGrid13->viewport(), 10, -120);
        QCOMPARE(DemoDM->qwcx->recNo(), 3);
        QVERIFY(w.DBGrid13->hasFocus());

        // With the focus in an edit the wheel does nothing special.
        w.Edit50->setFocus();
        // The wheel event still goes to the grid's viewport. Only the focus has moved, and the
        // record stays at 3.
        QTRY_VERIFY(w.Edit50->hasFocus());
        wheel(w.DBGrid13->viewport(), 120);
        QCOMPARE(DemoDM->qwcx->recNo(), 3);
    }
};

QTEST_MAIN(TestDesk)
#include "tst_desk.moc"
