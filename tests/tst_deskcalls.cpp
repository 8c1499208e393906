/*
 * Tests the desk's calling actions on a CallingFixture built for ProgramKind::Desk: calling the
 * next waiting person, recalling, calling from the log, the next-number call and the test
 * sentence. installDeskCalls attaches the desk's call actions and voice tab to the window before
 * the handlers shared with the other calling programs. Each call is checked against three stores
 * that the fixture reads back: the x_yyb queue (read through queued), the logged names and the
 * waiting names. The fixture's audio, speech and prompt recorders are checked as well. init pins
 * the clock one hour after Morning, so every queued row carries the same day as the waiting rows.
 */
#include "calling/CallingHandlers.h"
#include "core/DataMod.h"
#include "core/Global.h"
#include "core/xtbf.h"
#include "desk/DeskCalls.h"
#include "platform/Clock.h"
#include "support/CallingFixture.h"

#include <QtTest>

namespace {

// The base time for waiting rows; adding seconds to it sets their order.
const QDateTime Morning(QDate(2026, 12, 13), QTime(9, 0));

// Creates the desk's call actions and voice tab for the window, then installs the shared calling
// handlers. The returned pointers are not kept.
void installDeskCalls(TFormmain &window)
{
    new DeskCallActions(window);
    new DeskVoiceTab(window);
    installSharedCallingHandlers(window);
}

struct DeskCalls : CallingFixture {
    DeskCalls() : CallingFixture(ProgramKind::Desk, installDeskCalls) {}

    // Returns each x_yyb row as "nr|bz|drq" in iid order, reading one row per query by offset i. A
    // desk call reads back as the call text, then N, then the day.
    QStringList queued()
    {
        QStringList rows;
        const int count = data.scalar("select count(*) from x_yyb").toInt();
        for (int i = 0; i < count; ++i)
            rows << data.scalar("select nr || '|' || bz || '|' || drq from x_yyb order by iid limit 1 offset :i",
                                {{"i", i}})
                        .toString();
        return rows;
    }
};

} // namespace

class TestDeskCalls : public QObject {
    Q_OBJECT
private slots:
    // Pinning the clock one hour after Morning dates every queued row on Morning's day.
    void init() { Clock::setNow(Morning.addSecs(3600)); }
    void cleanup() { Clock::setNow(QDateTime()); }

    void f2QueuesLogsAndRemovesWithoutSpeaking()
    {
        DeskCalls desk;
        // The suffix takes the place of the usual 取药 ending in the queued text.
        GlobalSettings->CallSuffix = QStringLiteral("拿药");
        desk.addWaiting("张三", Morning);
        desk.addWaiting("李四", Morning.addSecs(60));
        desk.reloadWaitingList();
        desk.window().show();
        // F2 is a window shortcut: it works only in the active window.
        desk.window().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&desk.window()));
        // The key reaches the window's shortcut through the focused edit. The call is queued with
        // bz N, logged and removed from waiting, and the desk plays no audio itself.
        QTest::keyClick(desk.window().Edit50, Qt::Key_F2);
        QCOMPARE(desk.queued(), QStringList{"请张三拿药|N|2026-12-13"});
        QCOMPARE(desk.loggedNames(), QStringList{"张三"});
        QCOMPARE(desk.waitingNames(), QStringList{"李四"});
        QVERIFY(desk.audio.all().isEmpty());
        // The list is shown again after the removal, so its current row is the next person.
        QCOMPARE(DemoDM->qwcx->fieldText("xm"), QStringLiteral("李四"));
    }

    // Another desk called people this desk still shows: F2 calls the first
    // still waiting in the file, or tells that nobody waits, and shows the
    // list again; nobody is logged or queued twice.
    void f2CallsTheFirstStillWaiting_data()
    {
        QTest::addColumn<QStringList>("calledElsewhere");
        QTest::addColumn<QStringList>("queued");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("waiting");
        // With nobody removed, the person shown first is called. Each name removed elsewhere moves
        // the call to the next one still in the file. When all three are gone, a message is shown
        // and nothing is queued.
        QTest::newRow("shown first still waits") << QStringList{} << QStringList{"请张三取药|N|2026-12-13"}
                                                 << QStringList{} << QStringList{"李四", "王五"};
        QTest::newRow("shown first called") << QStringList{"张三"} << QStringList{"请李四取药|N|2026-12-13"}
                                            << QStringList{} << QStringList{"王五"};
        QTest::newRow("first two called") << QStringList{"张三", "李四"} << QStringList{"请王五取药|N|2026-12-13"}
                                          << QStringList{} << QStringList{};
        QTest::newRow("everybody called") << QStringList{"张三", "李四", "王五"} << QStringList{}
                                          << QStringList{"没有待呼叫的人员，请先登记！"} << QStringList{};
    }
    void f2CallsTheFirstStillWaiting()
    {
        QFETCH(QStringList, calledElsewhere);
        QFETCH(QStringList, queued);
        QFETCH(QStringList, messages);
        QFETCH(QStringList, waiting);
        DeskCalls desk;
        desk.addWaiting("张三", Morning);
        desk.addWaiting("李四", Morning.addSecs(60));
        desk.addWaiting("王五", Morning.addSecs(120));
        desk.reloadWaitingList();
        // Deleting straight from the file leaves the list the desk shows stale, just as another
        // desk's calls would.
        for (const QString &name : calledElsewhere)
            desk.data.exec("delete from x_waitb where xm= :xm", {{"xm", name}});

        desk.window().N7->trigger();
        QCOMPARE(desk.queued(), queued);
        QCOMPARE(desk.prompts.messages(), messages);
        // There is one log entry per queued call, and none when nobody was called.
        QCOMPARE(desk.loggedNames().size(), queued.size());
        QCOMPARE(desk.waitingNames(), waiting);
        // The list shows what the file holds now.
        QCOMPARE(DemoDM->qwcx->recordCount(), waiting.size());
        // epdhm holds the name just called, so wrapping it in 请 and 取药 rebuilds the queued text.
        if (!queued.isEmpty())
            QCOMPARE(QStringLiteral("请") + desk.window().epdhm->text() + QStringLiteral("取药|N|2026-12-13"),
                     queued.first());
    }

    void f2WithoutVoiceIsRefusedButF4QueuesRegardless()
    {
        DeskCalls desk;
        // An empty voice name makes N7 refuse with a prompt. The person keeps waiting, and epdhm
        // still shows the name at the top.
        GlobalSettings->VoiceName.clear();
        desk.addWaiting("张三", Morning);
        desk.reloadWaitingList();
        desk.window().N7->trigger();
        QCOMPARE(desk.prompts.messages(), QStringList{"请您到语音库设置栏，先选择好语音库"});
        QVERIFY(desk.queued().isEmpty());
        QVERIFY(desk.loggedNames().isEmpty());
        QCOMPARE(desk.waitingNames(), QStringList{"张三"});
        QCOMPARE(desk.window().epdhm->text(), QStringLiteral("张三"));

        // N9 queues the name in epdhm without checking the voice, and BitBtn69 queues it again.
        // Neither of them logs the call.
        desk.window().N9->trigger();
        QCOMPARE(desk.queued(), QStringList{"请张三取药|N|2026-12-13"});
        desk.window().BitBtn69->click();
        QCOMPARE(desk.queued().size(), 2);
        QVERIFY(desk.loggedNames().isEmpty());
    }

    // F2's log, queue and removal are one write: when the queue insert or
    // the removal fails, nothing is logged or queued, the person still
    // waits and the error is shown. The next F2 works again.
    void f2FailureStoresNothing_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::newRow("queue insert fails") << "before insert on x_yyb";
        QTest::newRow("removal fails") << "before delete on x_waitb";
    }
    void f2FailureStoresNothing()
    {
        QFETCH(QString, trigger);
        DeskCalls desk;
        desk.addWaiting("张三", Morning);
        desk.addWaiting("李四", Morning.addSecs(60));
        desk.reloadWaitingList();
        // This SQLite trigger aborts the insert or delete with its own text. The desk shows that
        // text as the error, which makes the rollback visible.
        desk.data.exec("create trigger refuse " + trigger + " begin select raise(abort, 'refused by the file'); end");
        desk.window().N7->trigger();
        QCOMPARE(desk.prompts.messages(), QStringList{"refused by the file"});
        QVERIFY(desk.queued().isEmpty());
        QVERIFY(desk.loggedNames().isEmpty());
        QCOMPARE(desk.waitingNames(), (QStringList{"张三", "李四"}));

        // With the trigger gone, the same call succeeds and stores all three parts.
        desk.data.exec("drop trigger refuse");
        desk.window().N7->trigger();
        QCOMPARE(desk.queued(), QStringList{"请张三取药|N|2026-12-13"});
        QCOMPARE(desk.loggedNames(), QStringList{"张三"});
        QCOMPARE(desk.waitingNames(), QStringList{"李四"});
    }

    // Backup and restore reopen the connection: the list shows the file's
    // people again, and F2 calls the first of them without a refresh.
    void f2AfterBackupAndRestoreCallsWithoutARefresh()
    {
        DeskCalls desk;
        desk.addWaiting("张三", Morning);
        desk.reloadWaitingList();
        // BitBtn1 on this form writes the copy under the data folder that the restore below reads
        // from.
        TFormxtbf form(&desk.window());
        form.show();
        form.BitBtn1->click();
        QCOMPARE(desk.prompts.messages().last(), QStringLiteral("数据备份完毕"));
        QCOMPARE(DemoDM->qwcx->recordCount(), 1);
        // This row is added after the backup, so the restore brings back only the first person.
        desk.addWaiting("李四", Morning.addSecs(60));
        desk.window().N7->trigger();
        QCOMPARE(desk.queued(), QStringList{"请张三取药|N|2026-12-13"});

        form.show();
        form.rb3->setChecked(true);
        form.Edit2->setText(desk.data.folder() + "backup/kqrDemo.mdb");
        // The fixture's own connection is closed so the file can be replaced. The Yes answer goes
        // to the restore's confirmation.
        desk.data.closeOwnConnection();
        desk.prompts.answerYes();
        form.BitBtn2->click();
        QCOMPARE(desk.prompts.messages().last(), QStringLiteral("数据已经恢复!"));
        QCOMPARE(desk.waitingNames(), QStringList{"张三"});
        QCOMPARE(DemoDM->qwcx->recordCount(), 1);
        // There is no reload here: after the restore the list already holds the file's rows, so
        // the call takes the restored person.
        desk.window().N7->trigger();
        QCOMPARE(desk.queued(), QStringList{"请张三取药|N|2026-12-13"});
        QVERIFY(desk.waitingNames().isEmpty());
    }

    void f2OnEmptyListAndF4WithoutHolder()
    {
        DeskCalls desk;
        // With nobody waiting and nothing called yet, both actions only show their messages, in
        // this order.
        desk.window().N7->trigger();
        desk.window().N9->trigger();
        QCOMPARE(desk.prompts.messages(),
                 (QStringList{"没有待呼叫的人员，请先登记！", "请先顺序呼叫后，再点重呼！"}));
        QVERIFY(desk.queued().isEmpty());
    }

    void logRowIsQueuedAgainAfterYesOnly()
    {
        DeskCalls desk;
        // Only a log row exists; nobody waits.
        desk.addLogged("王五", Morning);
        desk.window().BitBtn61->click();
        // The first answer, No, cancels, so nothing is queued. The second, Yes, queues the logged
        // name without adding a second log entry.
        desk.prompts.answerNo();
        desk.window().MenuItem4->trigger();
        QVERIFY(desk.queued().isEmpty());
        desk.prompts.answerYes();
        desk.window().MenuItem4->trigger();
        QCOMPARE(desk.prompts.shown().last().text, QStringLiteral("您确定要呼叫姓名为:王五记录吗？"));
        QCOMPARE(desk.queued(), QStringList{"请王五取药|N|2026-12-13"});
        QCOMPARE(desk.loggedNames(), QStringList{"王五"});
        QCOMPARE(desk.window().epdhm->text(), QStringLiteral("王五"));
    }

    void nextNumberAndPickedRowStillSpeakAtTheDesk()
    {
        DeskCalls desk;
        // With 009 in epdhm, N8 takes the next number, 010. It speaks 010 at the desk instead of
        // queuing it, and logs it.
        desk.window().epdhm->setText("009");
        desk.window().N8->trigger();
        QCOMPARE(desk.speech.texts(), QStringList{"请010取药"});
        QVERIFY(desk.queued().isEmpty());
        QCOMPARE(desk.loggedNames(), QStringList{"010"});
    }

    void deskTestSentenceIgnoresTheVoiceBox()
    {
        DeskCalls desk;
        // With the voice box emptied, the test sentence is still spoken and no prompt appears.
        desk.window().ComboBox9->setEditText(QString());
        desk.window().BitBtn65->click();
        QCOMPARE(desk.speech.texts(), QStringList{"请林若川到药房1号窗口取药"});
        QVERIFY(desk.prompts.messages().isEmpty());
    }
};

QTEST_MAIN(TestDeskCalls)
#include "tst_deskcalls.moc"
