#include "calling/CallActions.h"
#include "calling/CallingHandlers.h"
#include "calling/PendingGiveBacks.h"
#include "core/DataMod.h"
#include "core/Global.h"
#include "core/MainWindow.h"
#include "core/ProblemNotice.h"
#include "core/tfgl.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "support/CallingFixture.h"
#include "support/NextModal.h"
#include "support/ReadOnlyFile.h"

#include <QDataStream>
#include <QProcess>
#include <QtTest>

namespace {

const QDateTime Now(QDate(2026, 12, 13), QTime(9, 30));
const QString VoiceRefused = QStringLiteral("请您到语音库设置栏，先选择好语音库");
const QString NobodyWaits = QStringLiteral("没有待呼叫的人员，请先登记！");
const QString SpeechFailed = QStringLiteral("recorded speech: speaking failed");
// Generous: a busy machine may take long to start a program.
constexpr int StartMs = 60000;

// Three people of today, registered in an order that differs from their ids.
void registerThree(CallingFixture &f)
{
    f.addWaiting(QStringLiteral("王五"), Now.addSecs(-600));
    f.addWaiting(QStringLiteral("张三"), Now.addSecs(-1800));
    f.addWaiting(QStringLiteral("李四"), Now.addSecs(-1200));
    f.reloadWaitingList();
}

// Every waiting row as stored, in the list's order.
QString waitingRows(CallingFixture &f)
{
    return f.data
        .scalar("select group_concat(iid||'|'||xm||'|'||drq||'|'||sj||'|'||zt, ';') from "
                "(select * from x_waitb order by sj,iid)")
        .toString();
}

// The records of calls claimed and not yet settled, in the program folder.
QStringList claimRecords(CallingFixture &f)
{
    return QDir(f.data.folder()).entryList({QStringLiteral("*.claimedcall*")}, QDir::Files);
}

const QString RecordsSetAside = QStringLiteral("程序文件夹中有未完成呼叫的记录无法识别，已另存备查，没有据此改动排队名单。");

// Every log row as stored, by id.
QString logRows(CallingFixture &f)
{
    return f.data
        .scalar("select group_concat(iid||'|'||pdhm||'|'||sj||'|'||drq, ';') from (select * from x_pdhmb order by iid)")
        .toString();
}

// A record of a claimed call as the programs wrote it before: the two
// rows' column names and values.
QByteArray columnsRecord(const QStringList &waitingColumns, const QVariantList &waitingValues,
                         const QStringList &logColumns, const QVariantList &logValues)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << quint32(0x4b514331) << waitingValues.value(1).toString() << waitingColumns << waitingValues << logColumns
        << logValues;
    return bytes;
}

const QStringList WaitingColumns{"iid", "xm", "drq", "sj", "zt"};
const QStringList LogColumns{"iid", "pdhm", "sj", "drq"};

// 赵六, registered at 9:05 under id 7 and called at 9:29 (log row 1), left
// behind by a program that ended during the speech.
QVariantList zhaoWaiting() { return {7, "赵六", "2026-12-13", "2026-12-13 09:05:00", "否"}; }
QVariantList zhaoLogged() { return {1, "赵六", "2026-12-13 09:29:00", "2026-12-13"}; }

QString leaveRecord(CallingFixture &f, const QByteArray &bytes)
{
    const QString path = f.data.folder() + QStringLiteral("Quendel-5a5a.claimedcall");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot leave a record");
    return path;
}

// The program connects the file again, as at its next start.
void connectAgain(CallingFixture &f)
{
    QVERIFY(DemoDM->Reconnect());
    f.reloadWaitingList();
}

PendingGiveBacks *giveBacks(CallingFixture &f) { return f.window().findChild<PendingGiveBacks *>(); }

// The names a grid shows, in its column after the row numbers.
QStringList shownNames(const QAbstractItemView *grid)
{
    QStringList names;
    const QAbstractItemModel *rows = grid->model();
    for (int row = 0; row < rows->rowCount(); ++row)
        names << rows->index(row, 1).data().toString();
    return names;
}

QStringList shownWaiting(TFormmain &window) { return shownNames(window.DBGrid13); }

// After the log's query.
QStringList shownLog(TFormmain &window)
{
    window.BitBtn61->click();
    return shownNames(window.DBGrid12);
}

// The calls that take a waiting person: the action, the row picked and who is called.
void callsThatTakeAPerson()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("picked");
    QTest::addColumn<QString>("called");
    QTest::newRow("first in line") << "N7" << 0 << "张三";
    QTest::newRow("picked row") << "N10" << 1 << "李四";
}

// The announcer of tests/stress/announcer_own_call on the fixture's file,
// calling on its own; see there for the arguments.
class OwnCallingAnnouncer {
public:
    explicit OwnCallingAnnouncer(const QStringList &arguments)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(KQR_BINARY_DIR "/tests/announcer_own_call"), arguments);
    }
    ~OwnCallingAnnouncer() { killNow(); }

    // True once it has printed that event; false when it ended first.
    bool said(const QString &event)
    {
        const QByteArray line = "\"event\":\"" + event.toUtf8() + '"';
        const auto saidOrEnded = [&] {
            m_said += m_process.readAllStandardOutput();
            return m_said.contains(line) || m_process.state() == QProcess::NotRunning;
        };
        if (QTest::qWaitFor(saidOrEnded, StartMs))
            m_said += m_process.readAllStandardOutput();
        return m_said.contains(line);
    }
    // SIGKILL, as a crash or a power cut ends it.
    bool killNow()
    {
        if (m_process.state() == QProcess::NotRunning)
            return false;
        m_process.kill();
        return m_process.waitForFinished(StartMs);
    }
    bool endedNormally()
    {
        // Waiting for its output may already have seen it end.
        const bool ended = m_process.state() == QProcess::NotRunning || m_process.waitForFinished(StartMs);
        return ended && m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    }
    QString transcript() const { return QString::fromUtf8(m_said); }

private:
    QProcess m_process;
    QByteArray m_said;
};

// Answers the special-call dialog with the text, or cancels it.
void answerSpecialCall(const QString &text, bool confirm = true)
{
    answerNextDialog<TFormtfgl>([text, confirm](TFormtfgl &dialog) {
        QVERIFY(dialog.Edit50->text().isEmpty());
        dialog.Edit50->setText(text);
        confirm ? dialog.accept() : dialog.reject();
    });
}

// A program whose first-in-line call does something else.
class ReplacedCalls : public CallActions {
public:
    using CallActions::CallActions;
    void N7Click() override { ++replacedRuns; }
    int replacedRuns = 0;
};

} // namespace

class TestCalls : public QObject {
    Q_OBJECT
private slots:
    void init() { Clock::setNow(Now); }
    void cleanup() { Clock::setNow(QDateTime()); }

    void callFirstSpeaksLogsAndRemovesTheEarliest_data()
    {
        QTest::addColumn<bool>("byButton");
        QTest::newRow("key F2") << false;
        QTest::newRow("button") << true;
    }
    void callFirstSpeaksLogsAndRemovesTheEarliest()
    {
        QFETCH(bool, byButton);
        CallingFixture f;
        registerThree(f);
        byButton ? f.window().BitBtn58->click() : f.window().N7->trigger();

        QCOMPARE(f.speech.texts(), QStringList{"请张三取药"});
        QCOMPARE(f.speech.spoken().first().voiceIndex, 0);
        QCOMPARE(f.speech.spoken().first().rate, -2);
        QCOMPARE(f.loggedNames(), QStringList{"张三"});
        QCOMPARE(f.data.scalar("select drq from x_pdhmb").toString(), QStringLiteral("2026-12-13"));
        QCOMPARE(f.data.scalar("select sj from x_pdhmb").toString(), QStringLiteral("2026-12-13 09:30:00"));
        QCOMPARE(f.waitingNames(), (QStringList{"李四", "王五"}));
        QCOMPARE(f.window().epdhm->text(), QStringLiteral("张三"));
        QCOMPARE(DemoDM->qwcx->recordCount(), 2);
        QCOMPARE(DemoDM->qwcx->recNo(), 0);
        QVERIFY(f.prompts.shown().isEmpty());
    }

    void callFirstOnEmptyListTellsToRegister()
    {
        CallingFixture f;
        f.window().show();
        f.window().showPage(f.window().TabSheet1);
        f.window().BitBtn58->setFocus();
        f.window().N7->trigger();
        QCOMPARE(f.prompts.messages(), QStringList{NobodyWaits});
        QCOMPARE(f.window().focusWidget(), f.window().Edit50);
        QVERIFY(f.speech.spoken().isEmpty());
        QVERIFY(f.loggedNames().isEmpty());
    }

    void callFirstKeepsTheDayTheListWasLoadedWith()
    {
        CallingFixture f;
        f.addWaiting(QStringLiteral("昨日"), Now.addDays(-1));
        Clock::setNow(Now.addDays(-1));
        f.reloadWaitingList();
        Clock::setNow(Now);
        f.addWaiting(QStringLiteral("今日"), Now);
        f.window().N7->trigger();
        QCOMPARE(f.speech.texts(), QStringList{"请昨日取药"});
        QCOMPARE(f.waitingNames(), QStringList{"今日"});
        QCOMPARE(DemoDM->qwcx->recordCount(), 0);
    }

    void callFirstWithoutVoiceIsRefusedButHoldsTheName()
    {
        CallingFixture f;
        registerThree(f);
        GlobalSettings->VoiceName.clear();
        f.window().N7->trigger();
        QCOMPARE(f.prompts.messages(), QStringList{VoiceRefused});
        QVERIFY(f.speech.spoken().isEmpty());
        QVERIFY(f.loggedNames().isEmpty());
        QCOMPARE(f.waitingNames().size(), 3);
        QCOMPARE(f.window().epdhm->text(), QStringLiteral("张三"));

        // Call again has no voice test: it tries the held name and the
        // missing voice ends in the error box, without a log row.
        f.prompts.clear();
        f.window().N9->trigger();
        QCOMPARE(f.speech.texts(), QStringList{"请张三取药"});
        QCOMPARE(f.prompts.shown().size(), 1);
        QVERIFY(f.prompts.lastText() != VoiceRefused);

        // Once a voice is chosen, F4 calls the held name although nobody was called.
        GlobalSettings->VoiceName = QStringLiteral("chinese (cantonese)");
        f.speech.clear();
        f.window().BitBtn69->click();
        QCOMPARE(f.speech.texts(), QStringList{"请张三取药"});
        QCOMPARE(f.speech.spoken().first().voiceIndex, 1);
        QVERIFY(f.loggedNames().isEmpty());
        QCOMPARE(f.waitingNames().size(), 3);
    }

    void callAgainBeforeAnyCallIsRefused()
    {
        CallingFixture f;
        f.window().N9->trigger();
        QCOMPARE(f.prompts.messages(), QStringList{"请先顺序呼叫后，再点重呼！"});
        QVERIFY(f.speech.spoken().isEmpty());
    }

    void callNextNumber_data()
    {
        QTest::addColumn<QString>("held");
        QTest::addColumn<QString>("called");  // empty when refused
        QTest::addColumn<QString>("message"); // empty when called
        QTest::newRow("009") << "009" << "010" << "";
        QTest::newRow("000") << "000" << "001" << "";
        QTest::newRow("099") << "099" << "100" << "";
        QTest::newRow("999") << "999" << "1000" << "";
        QTest::newRow("empty holder") << "" << "" << "请输入排队序号！";
        QTest::newRow("four digits") << "1000" << "" << "排队序号应为3位长度";
        QTest::newRow("two digits") << "10" << "" << "排队序号应为3位长度";
        // Two Chinese characters are four bytes; one and a letter are three.
        QTest::newRow("chinese name") << "张三" << "" << "排队序号应为3位长度";
        QTest::newRow("three-byte name") << "张a" << "" << "'张a' is not a valid integer value";
        QTest::newRow("latin name") << "abc" << "" << "'abc' is not a valid integer value";
    }
    void callNextNumber()
    {
        QFETCH(QString, held);
        QFETCH(QString, called);
        QFETCH(QString, message);
        CallingFixture f;
        f.window().epdhm->setText(held);
        f.window().N8->trigger();
        if (called.isEmpty()) {
            QCOMPARE(f.prompts.messages(), QStringList{message});
            QVERIFY(f.speech.spoken().isEmpty());
            QVERIFY(f.loggedNames().isEmpty());
            return;
        }
        QVERIFY(f.prompts.shown().isEmpty());
        QCOMPARE(f.speech.texts(), QStringList{"请" + called + "取药"});
        QCOMPARE(f.loggedNames(), QStringList{called});
        QCOMPARE(f.window().epdhm->text(), called);
    }

    void callNextNumberAfterNineNineNineThenRefuses()
    {
        CallingFixture f;
        f.window().epdhm->setText(QStringLiteral("998"));
        f.window().BitBtn60->click();
        f.window().N8->trigger();
        f.window().N8->trigger();
        QCOMPARE(f.speech.texts(), (QStringList{"请999取药", "请1000取药"}));
        QCOMPARE(f.prompts.messages(), QStringList{"排队序号应为3位长度"});
        QCOMPARE(f.loggedNames(), (QStringList{"999", "1000"}));
    }

    void callNextNumberAfterCallingANameIsRefused()
    {
        CallingFixture f;
        registerThree(f);
        f.window().N7->trigger();
        f.window().N8->trigger();
        QCOMPARE(f.prompts.messages(), QStringList{"排队序号应为3位长度"});
        QCOMPARE(f.speech.texts(), QStringList{"请张三取药"});
    }

    void callNextNumberWithoutVoiceIsRefused()
    {
        CallingFixture f;
        GlobalSettings->VoiceName.clear();
        f.window().epdhm->setText(QStringLiteral("009"));
        f.window().N8->trigger();
        QCOMPARE(f.prompts.messages(), QStringList{VoiceRefused});
        QCOMPARE(f.window().epdhm->text(), QStringLiteral("009"));
        QVERIFY(f.loggedNames().isEmpty());
    }

    void specialCall_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QStringList>("spoken");
        QTest::addColumn<QStringList>("logged");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("trimmed name") << "  赵六 " << true << QStringList{"请赵六取药"} << QStringList{"赵六"}
                                      << QStringList{};
        QTest::newRow("blanks only") << "   " << true << QStringList{"请取药"} << QStringList{""} << QStringList{};
        QTest::newRow("empty") << "" << true << QStringList{} << QStringList{}
                               << QStringList{"请先输入人员姓名！"};
        QTest::newRow("cancelled") << "赵六" << false << QStringList{} << QStringList{} << QStringList{};
    }
    void specialCall()
    {
        QFETCH(QString, typed);
        QFETCH(bool, confirm);
        QFETCH(QStringList, spoken);
        QFETCH(QStringList, logged);
        QFETCH(QStringList, messages);
        CallingFixture f;
        registerThree(f);
        f.window().epdhm->setText(QStringLiteral("009"));
        answerSpecialCall(typed, confirm);
        f.window().BitBtn75->click();
        QCOMPARE(f.speech.texts(), spoken);
        QCOMPARE(f.loggedNames(), logged);
        QCOMPARE(f.prompts.messages(), messages);
        QCOMPARE(f.window().epdhm->text(), QStringLiteral("009"));
        QCOMPARE(f.waitingNames().size(), 3);
        QVERIFY(!f.window().findChild<TFormtfgl *>());
    }

    void specialCallLeavesCallAgainOnThePreviousCall()
    {
        CallingFixture f;
        registerThree(f);
        f.window().N7->trigger();
        answerSpecialCall(QStringLiteral("赵六"));
        f.window().BitBtn75->click();
        f.window().N9->trigger();
        QCOMPARE(f.speech.texts(), (QStringList{"请张三取药", "请赵六取药", "请张三取药"}));
    }

    void callPickedRowRemovesThatRow()
    {
        CallingFixture f;
        registerThree(f);
        DemoDM->qwcx->setRecNo(2); // 王五, the last registered
        f.prompts.answerYes();
        f.window().N10->trigger();
        QCOMPARE(f.prompts.shown().size(), 1);
        QCOMPARE(f.prompts.shown().first().caption, QStringLiteral("询问"));
        QCOMPARE(f.prompts.lastText(), QStringLiteral("您确定要呼叫姓名为:王五记录吗？"));
        QCOMPARE(f.speech.texts(), QStringList{"请王五取药"});
        QCOMPARE(f.loggedNames(), QStringList{"王五"});
        QCOMPARE(f.waitingNames(), (QStringList{"张三", "李四"}));
        QCOMPARE(f.window().epdhm->text(), QStringLiteral("王五"));
        QCOMPARE(DemoDM->qwcx->recNo(), 0);
    }

    // Another window called the picked person while the question was open:
    // nobody is called, and the list shows who still waits.
    void callPickedRowAlreadyCalledElsewhere()
    {
        CallingFixture f;
        registerThree(f);
        DemoDM->qwcx->setRecNo(2); // 王五
        f.prompts.answerYes();
        f.data.exec("delete from x_waitb where xm='王五'");
        f.window().N10->trigger();
        QCOMPARE(f.prompts.texts(), (QStringList{"您确定要呼叫姓名为:王五记录吗？", "该顾客已被其他窗口叫号。"}));
        QVERIFY(f.speech.spoken().isEmpty());
        QVERIFY(f.loggedNames().isEmpty());
        QVERIFY(f.window().epdhm->text().isEmpty());
        QCOMPARE(DemoDM->qwcx->recordCount(), 2);
    }

    // The shared F2 calls the first person still waiting in the file when
    // another window called the one it shows first.
    void callFirstSkipsThoseCalledElsewhere()
    {
        CallingFixture f;
        registerThree(f);
        f.data.exec("delete from x_waitb where xm='张三'");
        f.window().N7->trigger();
        QCOMPARE(f.speech.texts(), QStringList{"请李四取药"});
        QCOMPARE(f.loggedNames(), QStringList{"李四"});
        QCOMPARE(f.waitingNames(), QStringList{"王五"});
        QCOMPARE(f.window().epdhm->text(), QStringLiteral("李四"));

        f.data.exec("delete from x_waitb");
        f.window().N7->trigger();
        QCOMPARE(f.prompts.messages(), QStringList{NobodyWaits});
        QCOMPARE(f.speech.texts().size(), 1);
        QCOMPARE(DemoDM->qwcx->recordCount(), 0);
    }

    void callPickedRowAnsweredNoChangesNothing()
    {
        CallingFixture f;
        registerThree(f);
        DemoDM->qwcx->setRecNo(1);
        f.prompts.answerNo();
        f.window().N10->trigger();
        QVERIFY(f.speech.spoken().isEmpty());
        QVERIFY(f.loggedNames().isEmpty());
        QCOMPARE(f.waitingNames().size(), 3);
        QVERIFY(f.window().epdhm->text().isEmpty());
    }

    void callPickedRowRefusals_data()
    {
        QTest::addColumn<bool>("withPeople");
        QTest::addColumn<bool>("withVoice");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty list") << false << true << NobodyWaits;
        QTest::newRow("no voice") << true << false << VoiceRefused;
    }
    void callPickedRowRefusals()
    {
        QFETCH(bool, withPeople);
        QFETCH(bool, withVoice);
        QFETCH(QString, message);
        CallingFixture f;
        if (withPeople)
            registerThree(f);
        if (!withVoice)
            GlobalSettings->VoiceName.clear();
        f.window().N10->trigger();
        QCOMPARE(f.prompts.messages(), QStringList{message});
        QVERIFY(f.speech.spoken().isEmpty());
        QVERIFY(f.window().epdhm->text().isEmpty());
    }

    void callAgainFromTheLog()
    {
        CallingFixture f;
        f.addLogged(QStringLiteral("张三"), Now.addSecs(-60));
        f.addLogged(QStringLiteral("015"), Now.addSecs(-30));
        f.window().BitBtn61->click();
        DemoDM->qpdcx->setRecNo(1);
        f.prompts.answerYes();
        f.window().MenuItem4->trigger();
        QCOMPARE(f.prompts.lastText(), QStringLiteral("您确定要呼叫姓名为:015记录吗？"));
        QCOMPARE(f.speech.texts(), QStringList{"请015取药"});
        QCOMPARE(f.window().epdhm->text(), QStringLiteral("015"));
        QCOMPARE(f.loggedNames().size(), 2); // no new log row

        // The number it held is now the base of the next-number call.
        f.window().N8->trigger();
        QCOMPARE(f.speech.texts().last(), QStringLiteral("请016取药"));
    }

    void callAgainFromAnEmptyLogIsRefused()
    {
        CallingFixture f;
        f.window().BitBtn61->click();
        f.window().MenuItem4->trigger();
        QCOMPARE(f.prompts.messages(), QStringList{NobodyWaits});
        QVERIFY(f.speech.spoken().isEmpty());
    }

    // Whatever the call, a failing speak logs nothing and removes nobody:
    // a person taken for the call is back as they were, under their own id
    // and in their place; the error box shows the engine's reason.
    void failingSpeakLogsNothingAndRemovesNobody_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("holder"); // set before the speak, so it stays
        QTest::newRow("first in line") << "N7" << "张三";
        QTest::newRow("next number") << "N8" << "010";
        QTest::newRow("picked row") << "N10" << "张三";
        QTest::newRow("special call") << "BitBtn75" << "009";
    }
    void failingSpeakLogsNothingAndRemovesNobody()
    {
        QFETCH(QString, action);
        QFETCH(QString, holder);
        CallingFixture f;
        registerThree(f);
        f.window().epdhm->setText(QStringLiteral("009"));
        const QString rowsBefore = waitingRows(f);
        f.speech.failAlways();
        if (action == QLatin1String("N10"))
            f.prompts.answerYes();
        if (action == QLatin1String("BitBtn75")) {
            answerSpecialCall(QStringLiteral("赵六"));
            f.window().BitBtn75->click();
        } else {
            f.window().findChild<QAction *>(action)->trigger();
        }
        QCOMPARE(f.speech.spoken().size(), 1);
        QCOMPARE(f.prompts.messages(), QStringList{SpeechFailed});
        QVERIFY(f.loggedNames().isEmpty());
        QCOMPARE(waitingRows(f), rowsBefore);
        QVERIFY(claimRecords(f).isEmpty());
        QCOMPARE(DemoDM->qwcx->recordCount(), 3);
        QCOMPARE(DemoDM->qwcx->fieldText("xm"), QStringLiteral("张三"));
        QCOMPARE(f.window().epdhm->text(), holder);
    }

    // The person is taken before the sentence is heard: while it is spoken
    // the waiting row is gone and the call logged, so another desk calling
    // meanwhile gets the next person, and the file is free for its write.
    void theCallTakesThePersonBeforeSpeaking_data() { callsThatTakeAPerson(); }
    void theCallTakesThePersonBeforeSpeaking()
    {
        QFETCH(QString, action);
        QFETCH(int, picked);
        QFETCH(QString, called);
        CallingFixture f;
        registerThree(f);
        DemoDM->qwcx->setRecNo(picked);
        f.prompts.answerYes();
        QStringList waitingDuring, loggedDuring, recordsDuring;
        bool transactionDuring = true;
        bool otherProgramWrote = false;
        f.speech.setDuringSpeech([&](const QString &) {
            waitingDuring = f.waitingNames();
            loggedDuring = f.loggedNames();
            recordsDuring = claimRecords(f);
            transactionDuring = transactionOpen();
            otherProgramWrote = f.data.exec("begin immediate") >= 0 &&
                                f.data.exec("insert into x_waitb(xm,drq,sj,zt) values('赵六','2026-12-13',"
                                            "'2026-12-13 09:31:00','否')") == 1 &&
                                f.data.exec("commit") >= 0;
        });
        f.window().findChild<QAction *>(action)->trigger();
        QCOMPARE(f.speech.texts(), QStringList{"请" + called + "取药"});
        QVERIFY(!waitingDuring.contains(called));
        QCOMPARE(waitingDuring.size(), 2);
        QCOMPARE(loggedDuring, QStringList{called});
        QCOMPARE(recordsDuring.size(), 1);
        QVERIFY(!transactionDuring);
        QVERIFY(otherProgramWrote);
        QCOMPARE(f.loggedNames(), QStringList{called});
        QVERIFY(claimRecords(f).isEmpty());
        QCOMPARE(DemoDM->qwcx->recordCount(), 3);
        QVERIFY(f.prompts.messages().isEmpty());
    }

    // The speech fails while another program holds the file for writing:
    // the call ends with the error at once, without waiting for that
    // program, and the person is back in their place, the log row gone, as
    // soon as it lets go.
    void failingSpeakGivesBackOnceTheOtherProgramLetsGo_data() { callsThatTakeAPerson(); }
    void failingSpeakGivesBackOnceTheOtherProgramLetsGo()
    {
        QFETCH(QString, action);
        QFETCH(int, picked);
        QFETCH(QString, called);
        CallingFixture f;
        registerThree(f);
        const QString rowsBefore = waitingRows(f);
        DemoDM->qwcx->setRecNo(picked);
        f.prompts.answerYes();
        bool otherProgramHolds = false;
        f.speech.setDuringSpeech([&](const QString &) {
            otherProgramHolds = f.data.exec("begin immediate") >= 0;
            throw AppError(SpeechFailed);
        });
        f.window().findChild<QAction *>(action)->trigger();

        // The call has ended while the other program still holds the file.
        QVERIFY(otherProgramHolds);
        QCOMPARE(f.prompts.messages(), QStringList{SpeechFailed});
        QVERIFY(!f.waitingNames().contains(called));
        QCOMPARE(shownWaiting(f.window()).size(), 2);
        QCOMPARE(claimRecords(f).size(), 1);

        QVERIFY(f.data.exec("commit") >= 0);
        QTRY_COMPARE_WITH_TIMEOUT(shownWaiting(f.window()), (QStringList{"张三", "李四", "王五"}), StartMs);
        QCOMPARE(waitingRows(f), rowsBefore);
        QVERIFY(f.loggedNames().isEmpty());
        QVERIFY(claimRecords(f).isEmpty());
    }

    // The announcer ends while it speaks its own call (killed, as by a
    // crash or a power cut): the person was taken and logged, and is back
    // in their place, the log row gone, after its next start. A call that
    // was heard stays called.
    void ownCallCutShortIsGivenBackAtTheNextStart_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<bool>("killed");
        QTest::addColumn<QString>("called");
        QTest::addColumn<QStringList>("waitingAfter");
        QTest::newRow("F2, killed") << "first" << true << "张三" << QStringList{"张三", "李四", "王五"};
        QTest::newRow("picked row, killed") << "picked:1" << true << "李四" << QStringList{"张三", "李四", "王五"};
        QTest::newRow("F2, heard") << "first" << false << "张三" << QStringList{"李四", "王五"};
    }
    void ownCallCutShortIsGivenBackAtTheNextStart()
    {
        QFETCH(QString, call);
        QFETCH(bool, killed);
        QFETCH(QString, called);
        QFETCH(QStringList, waitingAfter);
        CallingFixture f(ProgramKind::Announcer, installAnnouncerHandlers);
        registerThree(f);
        const QString rowsBefore = waitingRows(f);

        OwnCallingAnnouncer announcer(
            {f.data.folder(), Now.date().toString(Qt::ISODate), call, killed ? "hang" : "return"});
        QVERIFY2(announcer.said("speaking"), qPrintable(announcer.transcript()));
        QVERIFY(announcer.transcript().contains("请" + called + "取药"));
        QCOMPARE(f.loggedNames(), QStringList{called});
        QVERIFY(!f.waitingNames().contains(called));
        if (killed)
            QVERIFY(announcer.killNow());
        else
            QVERIFY2(announcer.endedNormally() && announcer.said("called"), qPrintable(announcer.transcript()));

        f.window().FormShow();
        f.window().tyy->stop();
        QCOMPARE(shownWaiting(f.window()), waitingAfter);
        QCOMPARE(shownLog(f.window()), killed ? QStringList{} : QStringList{called});
        if (killed)
            QCOMPARE(waitingRows(f), rowsBefore);
        QVERIFY(claimRecords(f).isEmpty());
    }

    // A call's log row and removal are one write, made before the speech:
    // when the removal fails, nobody is called, nothing is logged, the
    // person still waits and the error is shown.
    void failingRemovalLogsNothing_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("first in line") << "N7";
        QTest::newRow("picked row") << "N10";
    }
    void failingRemovalLogsNothing()
    {
        QFETCH(QString, action);
        CallingFixture f;
        registerThree(f);
        f.data.exec("create trigger refuse before delete on x_waitb begin select raise(abort, 'refused'); end");
        if (action == QLatin1String("N10"))
            f.prompts.answerYes();
        f.window().findChild<QAction *>(action)->trigger();
        QVERIFY(f.speech.spoken().isEmpty());
        QCOMPARE(f.prompts.messages(), QStringList{"refused"});
        QVERIFY(f.loggedNames().isEmpty());
        QCOMPARE(f.waitingNames().size(), 3);
    }

    // A record left in the program folder that this program did not write
    // as it stands changes nothing: no statement comes of it, it is kept
    // under another name, never taken up again, and the user is told once
    // (the desk in a box, the announcer in its trouble line).
    void unfitRecordIsSetAsideAndTold_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<bool>("desk");
        const QByteArray whole = columnsRecord(WaitingColumns, zhaoWaiting(), LogColumns, zhaoLogged());
        const auto withWaiting = [](int index, const QVariant &value) {
            QVariantList values = zhaoWaiting();
            values[index] = value;
            return columnsRecord(WaitingColumns, values, LogColumns, zhaoLogged());
        };
        QTest::newRow("SQL in a log column")
            << columnsRecord(WaitingColumns, zhaoWaiting(), {"iid", "pdhm or 1=1 or pdhm", "sj", "drq"}, zhaoLogged())
            << false;
        QTest::newRow("SQL in a waiting column")
            << columnsRecord({"iid", "xm", "drq", "sj", "zt) select 1,2,3,4,5 --"}, zhaoWaiting(), LogColumns,
                             zhaoLogged())
            << true;
        QTest::newRow("a column the table lacks")
            << columnsRecord(WaitingColumns + QStringList{"bz"}, zhaoWaiting() + QVariantList{"x"}, LogColumns,
                             zhaoLogged())
            << false;
        QTest::newRow("a column missing")
            << columnsRecord(WaitingColumns.mid(0, 4), zhaoWaiting().mid(0, 4), LogColumns, zhaoLogged()) << true;
        QTest::newRow("a column twice")
            << columnsRecord({"iid", "xm", "drq", "sj", "xm"}, zhaoWaiting(), LogColumns, zhaoLogged()) << false;
        QTest::newRow("id as text") << withWaiting(0, "7") << true;
        QTest::newRow("id not positive") << withWaiting(0, -7) << false;
        QTest::newRow("day in another form") << withWaiting(2, "2026/12/13") << true;
        QTest::newRow("time not a time") << withWaiting(3, "2026-12-13 25:05:00") << false;
        QTest::newRow("time of another type") << withWaiting(3, QDateTime(Now)) << true;
        QTest::newRow("name far too long") << withWaiting(1, QString(5000, QChar(0x8d75))) << false;
        QTest::newRow("cut short") << whole.left(whole.size() - 7) << true;
        QTest::newRow("bytes after the end") << whole + "x" << false;
        QByteArray hugeCount;
        {
            QDataStream out(&hugeCount, QIODevice::WriteOnly);
            out.setVersion(QDataStream::Qt_6_0);
            out << quint32(0x4b514331) << QString("赵六") << quint32(0xfffffff0);
        }
        QTest::newRow("damaged count") << hugeCount << true;
        QTest::newRow("not a record") << QByteArray("not a record at all") << false;
    }
    void unfitRecordIsSetAsideAndTold()
    {
        QFETCH(QByteArray, record);
        QFETCH(bool, desk);
        CallingFixture f(desk ? ProgramKind::Desk : ProgramKind::Announcer);
        registerThree(f);
        f.addLogged(QStringLiteral("赵六"), Now.addSecs(-60));
        f.addLogged(QStringLiteral("001"), Now.addDays(-1));
        f.addLogged(QStringLiteral("钱八"), Now.addDays(-30));
        const QString waitingBefore = waitingRows(f);
        const QString logBefore = logRows(f);
        const QString path = leaveRecord(f, record);

        connectAgain(f);
        QCOMPARE(waitingRows(f), waitingBefore);
        QCOMPARE(logRows(f), logBefore);
        QVERIFY(giveBacks(f)->isEmpty());
        QVERIFY(!QFile::exists(path));
        QFile aside(path + QStringLiteral(".setaside"));
        QVERIFY(aside.open(QIODevice::ReadOnly));
        QCOMPARE(aside.readAll(), record);
        if (desk)
            QTRY_COMPARE_WITH_TIMEOUT(f.prompts.messages(), QStringList{RecordsSetAside}, StartMs);
        else
            QTRY_COMPARE_WITH_TIMEOUT(f.window().problems->text(), RecordsSetAside, StartMs);

        // Never taken up again, nor told again.
        connectAgain(f);
        QCoreApplication::processEvents();
        QCOMPARE(waitingRows(f), waitingBefore);
        QCOMPARE(logRows(f), logBefore);
        QVERIFY(giveBacks(f)->isEmpty());
        if (desk)
            QCOMPARE(f.prompts.messages(), QStringList{RecordsSetAside});
        QVERIFY(f.speech.spoken().isEmpty());
    }

    // A record of an earlier version gives its person back at the next
    // start, in their place by registration: under their own id, or under
    // a new one when another person has that id now.
    void recordOfAnEarlierVersionGivesThePersonBack_data()
    {
        QTest::addColumn<bool>("idTaken");
        QTest::addColumn<QString>("waitingAfter");
        const QString others = "2|张三|2026-12-13|2026-12-13 09:00:00|否;%1;3|李四|2026-12-13|2026-12-13 09:10:00|否;"
                               "1|王五|2026-12-13|2026-12-13 09:20:00|否";
        QTest::newRow("id free") << false << others.arg("7|赵六|2026-12-13|2026-12-13 09:05:00|否");
        QTest::newRow("id taken")
            << true
            << others.arg("8|赵六|2026-12-13|2026-12-13 09:05:00|否") + ";7|钱八|2026-12-13|2026-12-13 09:25:00|否";
    }
    void recordOfAnEarlierVersionGivesThePersonBack()
    {
        QFETCH(bool, idTaken);
        QFETCH(QString, waitingAfter);
        CallingFixture f;
        registerThree(f);
        f.addLogged(QStringLiteral("赵六"), Now.addSecs(-60));
        f.addLogged(QStringLiteral("001"), Now.addDays(-1));
        if (idTaken)
            f.data.exec("insert into x_waitb(iid,xm,drq,sj,zt) "
                        "values(7,'钱八','2026-12-13','2026-12-13 09:25:00','否')");
        leaveRecord(f, columnsRecord(WaitingColumns, zhaoWaiting(), LogColumns, zhaoLogged()));

        connectAgain(f);
        QCOMPARE(waitingRows(f), waitingAfter);
        QCOMPARE(f.loggedNames(), QStringList{"001"});
        QVERIFY(claimRecords(f).isEmpty());
        QVERIFY(giveBacks(f)->isEmpty());
        QCoreApplication::processEvents();
        QVERIFY(f.prompts.messages().isEmpty());
    }

    // While the speech fails, another program gives the person's id to
    // someone else or reuses the call's log row: the person is back all the
    // same, in their place; only a log row that is still the call's goes.
    void giveBackNeverLosesThePerson_data()
    {
        QTest::addColumn<QStringList>("otherWrites");
        QTest::addColumn<QString>("waitingAfter");
        QTest::addColumn<QStringList>("loggedAfter");
        const QString takeId = "insert into x_waitb(iid,xm,drq,sj,zt) "
                               "values(2,'赵六','2026-12-13','2026-12-13 09:31:00','否')";
        const QStringList reuseLogRow{"delete from x_pdhmb", "insert into x_pdhmb(iid,pdhm,sj,drq) "
                                                              "values(1,'孙七','2026-12-13 09:30:30','2026-12-13')"};
        const QString others = "3|李四|2026-12-13|2026-12-13 09:10:00|否;1|王五|2026-12-13|2026-12-13 09:20:00|否";
        const QString takenId = "4|张三|2026-12-13|2026-12-13 09:00:00|否;" + others +
                                ";2|赵六|2026-12-13|2026-12-13 09:31:00|否";
        QTest::newRow("id taken") << QStringList{takeId} << takenId << QStringList{};
        QTest::newRow("log row no longer the call's")
            << reuseLogRow << "2|张三|2026-12-13|2026-12-13 09:00:00|否;" + others << QStringList{"孙七"};
        QTest::newRow("both") << reuseLogRow + QStringList{takeId} << takenId << QStringList{"孙七"};
    }
    void giveBackNeverLosesThePerson()
    {
        QFETCH(QStringList, otherWrites);
        QFETCH(QString, waitingAfter);
        QFETCH(QStringList, loggedAfter);
        CallingFixture f;
        registerThree(f);
        bool otherProgramWrote = true;
        f.speech.setDuringSpeech([&](const QString &) {
            for (const QString &write : otherWrites)
                otherProgramWrote = f.data.exec(write) >= 0 && otherProgramWrote;
            throw AppError(SpeechFailed);
        });
        f.window().N7->trigger();
        QVERIFY(otherProgramWrote);
        QCOMPARE(f.prompts.messages(), QStringList{SpeechFailed});
        QCOMPARE(waitingRows(f), waitingAfter);
        QCOMPARE(f.loggedNames(), loggedAfter);
        QVERIFY(claimRecords(f).isEmpty());
        QVERIFY(giveBacks(f)->isEmpty());
        QCOMPARE(shownWaiting(f.window()).first(), QStringLiteral("张三"));
    }

    // A heard call stays called whatever goes wrong after the speech: its
    // record can no longer be removed (the folder turned read-only
    // meanwhile), or the list cannot be shown again. The next start gives
    // nobody back.
    void heardCallIsNeverGivenBack_data()
    {
        QTest::addColumn<bool>("folderReadOnly");
        QTest::addColumn<int>("messagesAfterCall");
        QTest::addColumn<int>("recordsAfterCall");
        QTest::newRow("folder turned read-only") << true << 0 << 1;
        QTest::newRow("list cannot be read again") << false << 1 << 0;
    }
    void heardCallIsNeverGivenBack()
    {
        QFETCH(bool, folderReadOnly);
        QFETCH(int, messagesAfterCall);
        QFETCH(int, recordsAfterCall);
        CallingFixture f;
        registerThree(f);
        std::unique_ptr<ReadOnlyFolder> readOnly;
        bool troubleMade = false;
        f.speech.setDuringSpeech([&](const QString &) {
            if (folderReadOnly)
                readOnly = std::make_unique<ReadOnlyFolder>(f.data.folder());
            troubleMade = folderReadOnly || f.data.exec("alter table x_waitb rename to x_waitb_away") >= 0;
        });
        f.window().N7->trigger();
        readOnly.reset();
        QVERIFY(troubleMade);
        QCOMPARE(f.speech.texts(), QStringList{"请张三取药"});
        QCOMPARE(f.prompts.messages().size(), messagesAfterCall);
        QCOMPARE(claimRecords(f).size(), recordsAfterCall);
        if (!folderReadOnly)
            QVERIFY(f.data.exec("alter table x_waitb_away rename to x_waitb") >= 0);

        connectAgain(f);
        QCOMPARE(shownWaiting(f.window()), (QStringList{"李四", "王五"}));
        QCOMPARE(f.waitingNames(), (QStringList{"李四", "王五"}));
        QCOMPARE(f.loggedNames(), QStringList{"张三"});
        QVERIFY(claimRecords(f).isEmpty());
        QVERIFY(giveBacks(f)->isEmpty());
        QCoreApplication::processEvents();
        QCOMPARE(f.prompts.messages().size(), messagesAfterCall);
    }

    // A call whose record cannot be written takes nobody and says why in
    // Chinese, naming no file of the program.
    void unwritableFolderRefusesTheCall_data() { callsThatTakeAPerson(); }
    void unwritableFolderRefusesTheCall()
    {
        QFETCH(QString, action);
        QFETCH(int, picked);
        CallingFixture f;
        registerThree(f);
        const QString rowsBefore = waitingRows(f);
        DemoDM->qwcx->setRecNo(picked);
        f.prompts.answerYes();
        {
            const ReadOnlyFolder readOnly(f.data.folder());
            f.window().findChild<QAction *>(action)->trigger();
        }
        QCOMPARE(f.prompts.messages(),
                 QStringList{"程序文件夹无法写入，不能呼叫！请检查程序文件夹的写入权限和磁盘空间。"});
        QVERIFY(f.speech.spoken().isEmpty());
        QCOMPARE(waitingRows(f), rowsBefore);
        QVERIFY(f.loggedNames().isEmpty());
        QVERIFY(claimRecords(f).isEmpty());
    }

    void speakingPutsTheVoiceBackRingsTheBellAndDefaultsTheRate()
    {
        CallingFixture f;
        GlobalSettings->DoorbellBeforeCall = QStringLiteral("是");
        GlobalSettings->VoiceRate.clear();
        f.window().ComboBox9->setEditText(QString());
        f.window().epdhm->setText(QStringLiteral("009"));
        f.window().N9->trigger();
        QCOMPARE(f.audio.all(), (QStringList{"sound:" + f.data.folder() + "doorbell.wav", "speak:请009取药"}));
        QCOMPARE(f.speech.spoken().first().rate, -2);
        QCOMPARE(GlobalSettings->VoiceRate, QStringLiteral("-2"));
        QCOMPARE(f.window().ComboBox9->currentText(), GlobalSettings->VoiceName);
    }

    void theCallActionsCanBeReplacedByAProgram()
    {
        CallingFixture f;
        TFormmain desk(ProgramKind::Desk);
        auto *replaced = new ReplacedCalls(desk);
        installSharedCallingHandlers(desk);
        QCOMPARE(desk.findChildren<CallActions *>().size(), 1);
        desk.BitBtn58->click();
        desk.N7->trigger();
        QCOMPARE(replaced->replacedRuns, 2);
        QVERIFY(f.speech.spoken().isEmpty());
    }
};

QTEST_MAIN(TestCalls)
#include "tst_calls.moc"
