/*
 * Tests the call announcer: an AnnouncerLoop and an AnnouncerTray on the window of a calling
 * fixture, driven by calling tyyTimer() directly or by letting the tyy timer run, with the
 * sentences queued as rows of x_yyb. The checks cover which rows are spoken and marked in which
 * order, the door bell, problems shown in the window and tray tip without a message box, hiding
 * and showing through the tray, and the ways of ending the program. Two tests use the real speech
 * engine and sound player and record the sound server's sink. init fixes the clock for every test
 * and cleanup clears it.
 */
#include "calling/AnnouncerLoop.h"
#include "calling/AnnouncerTray.h"
#include "core/DataMod.h"
#include "core/Global.h"
#include "core/MainWindow.h"
#include "core/ProblemNotice.h"
#include "platform/Clock.h"
#include "platform/SoundPlayer.h"
#include "platform/SpeechEngine.h"
#include "support/CallingFixture.h"
#include "support/SinkRecording.h"
#include "support/Waiting.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QDataStream>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QtTest>

namespace {

// Today is the day of the clock set in init; rows dated Yesterday are left out of the polls.
const QString Today = QStringLiteral("2026-12-13");
const QString Yesterday = QStringLiteral("2026-12-12");

// The calling fixture with the announcer's loop and tray on its window.
struct Announcer {
    // The notification area check answers true, so hiding goes to the tray; the minimizing test
    // replaces it with false.
    Announcer()
    {
        loop = new AnnouncerLoop(f.window());
        tray = new AnnouncerTray(f.window());
        tray->setNotificationAreaCheck([] { return true; });
    }
    TFormmain &window() { return f.window(); }

    // A row is waiting ("N") and dated today unless told otherwise.
    void queue(int iid, const QString &sentence, const QString &state = QStringLiteral("N"),
               const QString &day = Today)
    {
        f.data.exec(QStringLiteral("insert into x_yyb(iid,nr,bz,drq) values(:iid,:nr,:bz,:drq)"),
                    {{"iid", iid}, {"nr", sentence}, {"bz", state}, {"drq", day}});
    }
    // "iid:bz" of every queued row by id.
    QString states()
    {
        // The ordered subquery gives e.g. "1:N 2:Y 3:Y"; with no rows group_concat yields null,
        // which reads as an empty string.
        return f.data.scalar(QStringLiteral("select group_concat(iid || ':' || bz, ' ') from "
                                            "(select iid, bz from x_yyb order by iid)"))
            .toString();
    }
    QString doorbell() const { return QStringLiteral("sound:") + f.data.folder() + QStringLiteral("doorbell.wav"); }

    // The poll left the timer running for the next one, 300 ms on.
    static bool nextPollScheduled(const TFormmain &w)
    {
        // A single shot of 300 ms, which a finished poll leaves running.
        return w.tyy->isActive() && w.tyy->isSingleShot() && w.tyy->interval() == 300;
    }

    CallingFixture f;
    AnnouncerLoop *loop;
    AnnouncerTray *tray;
};

// A WAV file of 16-bit samples whose header claims that rate and channel count.
QByteArray wavFile(quint32 rate, quint16 channels)
{
    // 200 frames of 16-bit samples: one channel gives 400 bytes, 33 channels 13200 bytes.
    const QByteArray samples(int(channels) * 2 * 200, char(0x10));
    QByteArray file;
    QDataStream out(&file, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    // The RIFF size counts the 36 header bytes after it plus the data: 400 bytes of samples give
    // 436.
    out << quint32(36 + samples.size());
    out.writeRawData("WAVEfmt ", 8);
    // The fmt chunk: size 16, PCM format 1, channels, rate, byte rate rate × channels × 2 (22050 ×
    // 33 × 2 = 1455300) and block size channels × 2, then 16 bits per sample; a rate of 0 gives a
    // byte rate of 0.
    out << quint32(16) << quint16(1) << channels << rate << quint32(rate * channels * 2) << quint16(channels * 2)
        << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(samples.size());
    out.writeRawData(samples.constData(), int(samples.size()));
    return file;
}

// Another process holding the write lock of a database file until released.
class OtherProcessLock {
public:
    explicit OtherProcessLock(const QString &database)
    {
        // Autocommit mode lets "begin exclusive" take the write lock at once; the script reports
        // it, then holds the lock until a line arrives on its standard input and commits.
        const QString script = QStringLiteral("import sqlite3, sys\n"
                                              "c = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
                                              "c.execute('begin exclusive')\n"
                                              "print('locked', flush=True)\n"
                                              "sys.stdin.readline()\n"
                                              "c.execute('commit')\n");
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, database});
        // Reads until "locked" arrives; if the process ends or stays silent for the whole wait,
        // held() stays false and output() holds what it printed.
        while (m_process.waitForReadyRead(WaitForConditionMs)) {
            m_output += m_process.readAll();
            if (m_output.contains("locked\n")) {
                m_held = true;
                break;
            }
        }
    }
    ~OtherProcessLock()
    {
        // A process never released is killed so that the lock cannot outlive the test.
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    bool held() const { return m_held; }
    QString output() const { return QString::fromUtf8(m_output); }
    // Ends the lock; true once the process has committed and ended.
    bool release()
    {
        // The newline ends the readline and lets the script commit; exit code 0 means the commit
        // ran.
        m_process.write("\n");
        m_process.closeWriteChannel();
        return m_process.waitForFinished(WaitForConditionMs) && m_process.exitCode() == 0;
    }

private:
    QProcess m_process;
    QByteArray m_output;
    bool m_held = false;
};

// Distinct from 0, the program's own end, and from the 42 another test uses.
constexpr int GaveUp = 99;

// Runs the event loop as the program does until it is told to end; GaveUp
// when nothing ended it within the time (only a failing test waits that long).
int runEventLoop()
{
    QTimer giveUp;
    giveUp.setSingleShot(true);
    // Ends the loop with GaveUp if nothing else ends it within WaitForConditionMs.
    QObject::connect(&giveUp, &QTimer::timeout, [] { QCoreApplication::exit(GaveUp); });
    giveUp.start(WaitForConditionMs);
    return QApplication::exec();
}

// Ends the event loop with that code after everything already posted, such
// as a quit that closing a window set off, has been handled.
void exitAfterPostedEvents(int code)
{
    // Two queued hops: the outer call runs after the events already posted, and only then posts
    // the exit, so a quit those events set off ends the loop first with its own code.
    QMetaObject::invokeMethod(
        qApp, [code] { QMetaObject::invokeMethod(qApp, [code] { QCoreApplication::exit(code); }, Qt::QueuedConnection); },
        Qt::QueuedConnection);
}

} // namespace

class TestAnnouncer : public QObject {
    Q_OBJECT
private slots:
    void init() { Clock::setNow(QDateTime(QDate(2026, 12, 13), QTime(9, 30))); }
    void cleanup() { Clock::setNow(QDateTime()); }

    // Row 1 is yesterday's and row 2 already marked, so only 3, 5 and 8 are spoken, one a poll in
    // id order; the fourth poll speaks nothing new, and the texts are the sentences as queued,
    // without CallSuffix.
    void oneSentencePerPollLowestIdOfTodayFirst()
    {
        Announcer a;
        GlobalSettings->CallSuffix = QStringLiteral("拿药");
        a.queue(1, QStringLiteral("请昨天取药"), "N", Yesterday);
        a.queue(2, QStringLiteral("请已叫取药"), "Y");
        a.queue(5, QStringLiteral("请五号取药"));
        a.queue(3, QStringLiteral("请三号取药"));
        a.queue(8, QStringLiteral("请八号取药"));
        const QStringList expected{"请三号取药", "请五号取药", "请八号取药"};
        for (int poll = 1; poll <= 4; ++poll) {
            a.loop->tyyTimer();
            QCOMPARE(a.f.speech.texts(), expected.mid(0, std::min(poll, 3)));
            QVERIFY(Announcer::nextPollScheduled(a.window()));
        }
        QCOMPARE(a.states(), QStringLiteral("1:N 2:Y 3:Y 5:Y 8:Y"));
        QCOMPARE(a.f.speech.spoken().first().volume, 100);
    }

    // Started once, the timer alone works through the queue, a poll at a time.
    void timerKeepsPolling()
    {
        Announcer a;
        a.queue(1, QStringLiteral("请一号取药"));
        a.queue(2, QStringLiteral("请二号取药"));
        QElapsedTimer elapsed;
        elapsed.start();
        // Only the timer drives the loop here; the 850 ms floor shows three polls spaced about 300
        // ms apart rather than all rows in one.
        a.window().tyy->start();
        QTRY_VERIFY_WITH_TIMEOUT(!a.f.speech.texts().isEmpty(), WaitForConditionMs);
        // Queued while the timer runs, row 3 is taken by a later poll.
        a.queue(3, QStringLiteral("请三号取药"));
        QTRY_COMPARE_WITH_TIMEOUT(a.f.speech.texts().size(), 3, WaitForConditionMs);
        QVERIFY2(elapsed.elapsed() >= 850, qPrintable(QString::number(elapsed.elapsed())));
        QCOMPARE(a.states(), QStringLiteral("1:Y 2:Y 3:Y"));
        QVERIFY(a.window().tyy->isActive());
    }

    void noVoiceChosenTouchesNothing()
    {
        Announcer a;
        // Without a voice not even the door bell plays and the row stays waiting, yet the next
        // poll is still scheduled.
        GlobalSettings->VoiceName.clear();
        GlobalSettings->DoorbellBeforeCall = QStringLiteral("是");
        a.queue(1, QStringLiteral("请一号取药"));
        a.loop->tyyTimer();
        QVERIFY(a.f.audio.all().isEmpty());
        QCOMPARE(a.states(), QStringLiteral("1:N"));
        QVERIFY(Announcer::nextPollScheduled(a.window()));
        // Choosing a voice is enough: the next poll speaks.
        GlobalSettings->VoiceName = QStringLiteral("Chinese (Cantonese)");
        a.loop->tyyTimer();
        QCOMPARE(a.f.speech.spoken().size(), 1);
        QCOMPARE(a.f.speech.spoken().first().voiceIndex, 1);
    }

    void doorbellBeforeTheSentence_data()
    {
        QTest::addColumn<QString>("doorbell");
        QTest::addColumn<bool>("rings");
        // Only "是" rings; "否" and an empty setting do not.
        QTest::newRow("是") << "是" << true;
        QTest::newRow("否") << "否" << false;
        QTest::newRow("empty") << "" << false;
    }
    void doorbellBeforeTheSentence()
    {
        QFETCH(QString, doorbell);
        QFETCH(bool, rings);
        Announcer a;
        GlobalSettings->DoorbellBeforeCall = doorbell;
        a.queue(1, QStringLiteral("请一号取药"));
        a.loop->tyyTimer();
        QStringList expected{QStringLiteral("speak:请一号取药")};
        if (rings)
            expected.prepend(a.doorbell());
        QCOMPARE(a.f.audio.all(), expected);
    }

    // A sentence that cannot be spoken is given up without a message and the loop goes on.
    void failedSentenceIsMarkedDone()
    {
        Announcer a;
        GlobalSettings->DoorbellBeforeCall = QStringLiteral("是");
        // The failed row is marked "Y" all the same, row 2 waits for the next poll, and neither a
        // box nor a problem notice appears.
        a.f.speech.failNextSpeak();
        a.queue(1, QStringLiteral("请一号取药"));
        a.queue(2, QStringLiteral("请二号取药"));
        a.loop->tyyTimer();
        QCOMPARE(a.f.audio.all(), (QStringList{a.doorbell(), "speak:请一号取药"}));
        QCOMPARE(a.states(), QStringLiteral("1:Y 2:N"));
        QVERIFY(a.f.prompts.shown().isEmpty());
        QVERIFY(a.window().problems->text().isEmpty());
        QVERIFY(Announcer::nextPollScheduled(a.window()));
    }

    // While no sentence could be heard the rows wait, the reason is shown
    // without a box and the polls go on; once the cause is gone the queue
    // is spoken and the notice is gone.
    void rowsWaitWhileNothingCanBeHeard_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<bool>("bellTried");
        QTest::addColumn<QString>("problem");
        // Only the missing sound output lets the door bell be tried; a missing voice or a bad rate
        // stops each poll before the bell.
        QTest::newRow("no sound output") << "output" << true << "无法播放声音：recorded speech: no sound server";
        QTest::newRow("voice not installed") << "voice" << false << "所选的语音库没有安装：Microsoft Huihui";
        QTest::newRow("rate not a number") << "abc" << false
                                           << "语音播放速度无效：'abc' is not a valid integer value";
        QTest::newRow("rate out of range") << "11" << false << "语音播放速度超出范围（-10 到 10）：11";
    }
    void rowsWaitWhileNothingCanBeHeard()
    {
        QFETCH(QString, cause);
        QFETCH(bool, bellTried);
        QFETCH(QString, problem);
        Announcer a;
        TFormmain &w = a.window();
        const QString hint = w.TNIcon1->toolTip();
        GlobalSettings->DoorbellBeforeCall = QStringLiteral("是");
        if (cause == "output")
            a.f.speech.failOutput();
        else if (cause == "voice")
            GlobalSettings->VoiceName = QStringLiteral("Microsoft Huihui");
        else
            GlobalSettings->VoiceRate = cause;
        a.queue(1, QStringLiteral("请一号取药"));
        a.queue(2, QStringLiteral("请二号取药"));
        // Each poll leaves both rows waiting and schedules the next.
        for (int poll = 1; poll <= 2; ++poll) {
            a.loop->tyyTimer();
            QCOMPARE(a.states(), QStringLiteral("1:N 2:N"));
            QVERIFY(Announcer::nextPollScheduled(w));
        }
        const QStringList bells = bellTried ? QStringList{a.doorbell(), a.doorbell()} : QStringList();
        QCOMPARE(a.f.audio.all(), bells);
        QVERIFY(a.f.speech.texts().isEmpty());
        QCOMPARE(w.problems->text(), problem);
        QCOMPARE(w.findChild<QLabel *>("lblProblem")->text(), problem);
        // The problem is appended to the tray tip after a line break and removed once solved.
        QCOMPARE(w.TNIcon1->toolTip(), hint + "\n" + problem);
        QVERIFY(a.f.prompts.shown().isEmpty());

        // With the cause gone the next poll speaks row 1 only, marks it and clears the notice.
        a.f.speech.failOutput(false);
        GlobalSettings->VoiceName = QStringLiteral("Chinese (Cantonese)");
        GlobalSettings->VoiceRate = QStringLiteral("-2");
        a.loop->tyyTimer();
        QCOMPARE(a.states(), QStringLiteral("1:Y 2:N"));
        QCOMPARE(a.f.speech.texts(), QStringList{"请一号取药"});
        QVERIFY(w.problems->text().isEmpty());
        QCOMPARE(w.TNIcon1->toolTip(), hint);
    }

    // A spoken row whose mark fails is marked at the next polls before any
    // other row is taken, and is never spoken twice.
    void failingMarkIsRetriedBeforeAnyNewRow()
    {
        Announcer a;
        // The trigger aborts every update of x_yyb, so marking a spoken row fails.
        a.f.data.exec(QStringLiteral("create trigger no_marks before update on x_yyb "
                                     "begin select raise(abort, 'marking refused'); end"));
        a.queue(1, QStringLiteral("请一号取药"));
        a.queue(2, QStringLiteral("请二号取药"));
        // Three polls: row 1 is spoken once, stays unmarked and is kept as unmarkedRow, and row 2
        // is never taken meanwhile.
        for (int poll = 1; poll <= 3; ++poll) {
            a.loop->tyyTimer();
            QCOMPARE(a.f.speech.texts(), QStringList{"请一号取药"});
            QCOMPARE(a.states(), QStringLiteral("1:N 2:N"));
            QCOMPARE(a.loop->unmarkedRow(), 1);
            QVERIFY(Announcer::nextPollScheduled(a.window()));
        }
        QVERIFY2(a.window().problems->text().contains(QStringLiteral("marking refused")),
                 qPrintable(a.window().problems->text()));
        QVERIFY(a.f.prompts.shown().isEmpty());

        // Without the trigger one poll marks row 1 without speaking it again, then speaks and
        // marks row 2.
        a.f.data.exec(QStringLiteral("drop trigger no_marks"));
        a.loop->tyyTimer();
        QCOMPARE(a.f.speech.texts(), (QStringList{"请一号取药", "请二号取药"}));
        QCOMPARE(a.states(), QStringLiteral("1:Y 2:Y"));
        QCOMPARE(a.loop->unmarkedRow(), 0);
        QVERIFY(a.window().problems->text().isEmpty());
    }

    // The other program holds the write lock longer than the busy timeout
    // while a row is spoken: the row is marked once the lock has ended,
    // spoken once only, and a row queued afterwards is spoken.
    void rowIsMarkedAfterTheOtherProgramsLockEnds()
    {
        // The 300 ms busy timeout holds only while the fixture and its connections are built, so
        // marking gives up well within the test; connections made later get 10000 ms again.
        TDemoDM::setBusyTimeoutMs(300);
        Announcer a;
        TDemoDM::setBusyTimeoutMs(10000);
        a.queue(1, QStringLiteral("请一号取药"));
        // The lock is taken after the row is queued, so the insert is not blocked by it.
        OtherProcessLock lock(TDemoDM::databasePath());
        QVERIFY2(lock.held(), qPrintable(lock.output()));
        for (int poll = 1; poll <= 2; ++poll) {
            a.loop->tyyTimer();
            QCOMPARE(a.f.speech.texts(), QStringList{"请一号取药"});
            QCOMPARE(a.states(), QStringLiteral("1:N"));
            QVERIFY(Announcer::nextPollScheduled(a.window()));
        }
        QVERIFY2(a.window().problems->text().contains(QStringLiteral("locked")),
                 qPrintable(a.window().problems->text()));
        QVERIFY(a.f.prompts.shown().isEmpty());
        QVERIFY(lock.release());

        // The first poll after the release marks row 1 without speaking it again.
        a.loop->tyyTimer();
        QCOMPARE(a.states(), QStringLiteral("1:Y"));
        QVERIFY(a.window().problems->text().isEmpty());
        a.queue(2, QStringLiteral("请二号取药"));
        a.loop->tyyTimer();
        QCOMPARE(a.f.speech.texts(), (QStringList{"请一号取药", "请二号取药"}));
        QCOMPARE(a.states(), QStringLiteral("1:Y 2:Y"));
    }

    // A door-bell file the sound system cannot take rings the built-in tone;
    // nothing read from it may end the program.
    void malformedDoorbellRingsTheTone_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("decodes"); // the format alone is what the sound system cannot take
        // Both formats decode but cannot be played; a rate of 0 and the byte pattern do not decode
        // at all.
        QTest::newRow("33 channels") << wavFile(22050, 33) << true;
        QTest::newRow("768,000 Hz") << wavFile(768000, 1) << true;
        QTest::newRow("no rate") << wavFile(0, 1) << false;
        QByteArray noise(4096, Qt::Uninitialized);
        // A fixed, repeatable pattern: byte 0 is 13, byte 1 is (7919 + 13) mod 251 = 151.
        for (int i = 0; i < noise.size(); ++i)
            noise[i] = char((i * 7919 + 13) % 251);
        QTest::newRow("random bytes") << noise << false;
    }
    void malformedDoorbellRingsTheTone()
    {
        QFETCH(QByteArray, file);
        Announcer a;
        const QString bell = a.f.data.folder() + QStringLiteral("doorbell.wav");
        {
            QFile out(bell);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(file);
        }
        QTEST(loadSoundFile(bell).has_value(), "decodes");
        // Whether or not the file decodes, the sound to play is the built-in tone.
        QCOMPARE(soundToPlay(bell).samples, fallbackTone().samples);

        // The real player only plays the file when a sound server answers; the poll runs with it
        // either way, then the fixture's recording player returns.
        SndfileSoundPlayer real;
        setSoundPlayer(&real);
        if (pulseServerReachable())
            QVERIFY(real.playFile(bell));
        GlobalSettings->DoorbellBeforeCall = QStringLiteral("是");
        a.queue(1, QStringLiteral("请一号取药"));
        a.loop->tyyTimer();
        setSoundPlayer(&a.f.sound);
        QCOMPARE(a.f.speech.texts(), QStringList{"请一号取药"});
        QCOMPARE(a.states(), QStringLiteral("1:Y"));
        QVERIFY(Announcer::nextPollScheduled(a.window()));
    }

    void clearAll_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("left");
        QTest::newRow("yes") << true << "";
        // "yes" deletes every row, yesterday's and marked ones included; "no" leaves all three.
        QTest::newRow("no") << false << "1:N 2:Y 3:N";
    }
    void clearAll()
    {
        QFETCH(bool, yes);
        QFETCH(QString, left);
        Announcer a;
        a.queue(1, QStringLiteral("请一号取药"), "N", Yesterday);
        a.queue(2, QStringLiteral("请二号取药"), "Y");
        a.queue(3, QStringLiteral("请三号取药"));
        // The answer is queued before the click that asks the question.
        yes ? a.f.prompts.answerYes() : a.f.prompts.answerNo();
        a.window().BitBtn79->click();
        QCOMPARE(a.states(), left);
        const ScriptedPrompts::Shown question = a.f.prompts.shown().first();
        QCOMPARE(question.caption, QStringLiteral("询问"));
        QCOMPARE(question.text, QStringLiteral("您确定要清除所有语音记录吗？"));
        QCOMPARE(a.f.prompts.messages(), yes ? QStringList{"清除成功！"} : QStringList{});
    }

    void hideAndShowThroughTheIcon_data()
    {
        QTest::addColumn<QString>("hide");
        QTest::addColumn<QString>("show");
        QTest::newRow("hide button, menu 显示") << "BitBtn78" << "R1";
        QTest::newRow("menu 隐藏, icon click") << "X1" << "click";
        QTest::newRow("hide button, double click") << "BitBtn78" << "double click";
    }
    void hideAndShowThroughTheIcon()
    {
        QFETCH(QString, hide);
        QFETCH(QString, show);
        Announcer a;
        TFormmain &w = a.window();
        QCOMPARE(w.TNIcon1->toolTip(), QStringLiteral("语音播放系统(打开功放或喇叭系统有叫号信息语音播放功能)"));
        QCOMPARE(w.TNIcon1->contextMenu(), w.pm1);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Either the menu entry or the hide button hides the window into the tray.
        hide == "X1" ? w.X1->trigger() : w.BitBtn78->click();
        QVERIFY(w.isHidden());
        // Hidden, the announcer still speaks.
        a.queue(1, QStringLiteral("请一号取药"));
        a.loop->tyyTimer();
        QCOMPARE(a.f.speech.texts(), QStringList{"请一号取药"});
        if (show == "R1")
            w.R1->trigger();
        else
            emit w.TNIcon1->activated(show == "click" ? QSystemTrayIcon::Trigger : QSystemTrayIcon::DoubleClick);
        QVERIFY(w.isVisible());
        // The poll left the timer running; stopping it keeps it from firing after the test.
        w.tyy->stop();
    }

    void exitEndsTheProgram_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("menu 退出 while hidden") << "X2";
        QTest::newRow("退出系统") << "BitBtn80";
        QTest::newRow("close box") << "close";
    }
    void exitEndsTheProgram()
    {
        QFETCH(QString, how);
        Announcer a;
        TFormmain &w = a.window();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The running timer must be stopped by the exit.
        w.tyy->start();
        // Runs inside the loop started below; the menu exit is tried while the window is hidden.
        QTimer::singleShot(0, &w, [&] {
            if (how == "X2") {
                w.BitBtn78->click();
                w.X2->trigger();
            } else if (how == "BitBtn80") {
                w.BitBtn80->click();
            } else {
                w.close();
            }
        });
        // Exit code 0 shows that the program's own end stopped the loop, not the GaveUp timer.
        QCOMPARE(runEventLoop(), 0);
        QVERIFY(w.isHidden());
        QVERIFY(!w.TNIcon1->isVisible());
        QVERIFY(!w.tyy->isActive());
        QVERIFY(!DemoDM->isConnected());
    }

    // With the window in the notification area no window is left on screen;
    // closing an error box must not count as closing the program.
    void errorBoxWhileHiddenKeepsTheProgramRunning()
    {
        Announcer a;
        TFormmain &w = a.window();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Real boxes are needed so that activeModalWidget() finds one.
        setPrompts(nullptr); // real message boxes
        constexpr int StillRunning = 42;
        bool boxClosed = false;
        QTimer closer;
        closer.setInterval(10);
        // Checks every 10 ms for the modal box, closes it, then ends the loop with 42 after the
        // posted events; a quit set off by the closing would end it with 0 first.
        QObject::connect(&closer, &QTimer::timeout, [&] {
            QWidget *box = QApplication::activeModalWidget();
            if (!box)
                return;
            closer.stop();
            box->close();
            boxClosed = true;
            exitAfterPostedEvents(StillRunning);
        });
        QTimer::singleShot(0, &w, [&] {
            w.BitBtn78->click();
            QVERIFY(w.isHidden());
            closer.start();
            showError(QStringLiteral("marking refused"));
        });
        const int result = runEventLoop();
        // The scripted prompts return before the checks, so a failing check leaves them in place.
        setPrompts(&a.f.prompts);
        QVERIFY(boxClosed);
        QCOMPARE(result, StillRunning);
    }

    // Without a notification area no icon could bring a hidden window back:
    // hiding leaves it minimized on the task bar, and the loop goes on.
    void hideWithoutNotificationAreaMinimizes_data()
    {
        QTest::addColumn<QString>("hide");
        QTest::newRow("隐藏到电脑右下角") << "BitBtn78";
        QTest::newRow("menu 隐藏") << "X1";
    }
    void hideWithoutNotificationAreaMinimizes()
    {
        QFETCH(QString, hide);
        Announcer a;
        // Without a notification area, hiding minimizes the window instead of hiding it.
        a.tray->setNotificationAreaCheck([] { return false; });
        TFormmain &w = a.window();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        hide == "X1" ? w.X1->trigger() : w.BitBtn78->click();
        QVERIFY(!w.isHidden());
        QVERIFY(w.isMinimized());
        a.queue(1, QStringLiteral("请一号取药"));
        a.loop->tyyTimer();
        QCOMPARE(a.f.speech.texts(), QStringList{"请一号取药"});
        w.tyy->stop();
    }

    // The real speech engine and sound player into the sound system's sink.
    void queuedRowIsHeard()
    {
        if (!pulseServerReachable())
            QSKIP("no PulseAudio server reachable (run under scripts/with-sound.sh)");
        TestDataModule data;
        QVERIFY(QFile::copy(QStringLiteral(KQR_SOURCE_DIR "/resources/doorbell.wav"), data.folder() + "doorbell.wav"));
        const QString sentence = QStringLiteral("请张三取药");
        data.exec(QStringLiteral("insert into x_yyb(nr,bz,drq) values(:nr,'N',:drq)"), {{"nr", sentence}, {"drq", Today}});
        // No calling fixture here, so the settings are created by hand, after the database, and
        // deleted at the end.
        GlobalSettings = new TGlobal;
        GlobalSettings->VoiceName = QStringLiteral("Chinese (Mandarin, latin as English)");
        GlobalSettings->DoorbellBeforeCall = QStringLiteral("是");
        double expected = 0;
        {
            TFormmain window(ProgramKind::Announcer);
            auto *loop = new AnnouncerLoop(window);
            EspeakSpeechEngine engine;
            int sampleRate = 0;
            const int voice = int(engine.voiceDescriptions().indexOf(GlobalSettings->VoiceName));
            // Expected length in seconds: the synthesized samples over their rate plus the door
            // bell; 44100 samples at 22050 Hz give 2 s plus the bell.
            expected = double(engine.synthesize(voice, -2, 100, sentence, &sampleRate).size()) / sampleRate +
                       loadSoundFile(data.folder() + "doorbell.wav")->seconds();

            SinkRecording recording;
            QVERIFY(recording.started());
            loop->tyyTimer();
            const double heard = audibleSeconds(recording.stop(), SinkRecording::Rate);
            // At least 60 % of the expected sound must be heard.
            QVERIFY2(heard > 0.6 * expected, qPrintable(QStringLiteral("heard %1 s of %2 s").arg(heard).arg(expected)));
            window.tyy->stop();
        }
        // Checked once the window is gone: the heard row is marked.
        QCOMPARE(data.scalar(QStringLiteral("select bz from x_yyb")).toString(), QStringLiteral("Y"));
        delete GlobalSettings;
        GlobalSettings = nullptr;
    }
    // The real speech and sound without a sound server: the row is not
    // consumed unheard, and is spoken once the server answers again.
    void noSoundServerLeavesTheRowUntilItIsBack()
    {
        if (!pulseServerReachable())
            QSKIP("no PulseAudio server reachable (run under scripts/with-sound.sh)");
        TestDataModule data;
        data.exec(QStringLiteral("insert into x_yyb(nr,bz,drq) values('请李四取药','N',:drq)"), {{"drq", Today}});
        GlobalSettings = new TGlobal;
        GlobalSettings->VoiceName = QStringLiteral("Chinese (Mandarin, latin as English)");
        GlobalSettings->DoorbellBeforeCall = QStringLiteral("否");
        {
            TFormmain window(ProgramKind::Announcer);
            auto *loop = new AnnouncerLoop(window);
            const QByteArray server = qgetenv("PULSE_SERVER");
            // Points the sound system at a server that does not exist for one poll only, then
            // restores the variable, or unsets it when it was unset.
            qputenv("PULSE_SERVER", "unix:/nonexistent/kqr-no-server");
            loop->tyyTimer();
            server.isNull() ? qunsetenv("PULSE_SERVER") : qputenv("PULSE_SERVER", server);
            // If the row got marked anyway, some other device played it and the test has nothing
            // to check.
            if (data.scalar(QStringLiteral("select bz from x_yyb")).toString() == QLatin1String("Y"))
                QSKIP("another sound device played the sentence");
            QVERIFY2(window.problems->text().startsWith(QStringLiteral("无法播放声音：")),
                     qPrintable(window.problems->text()));

            SinkRecording recording;
            QVERIFY(recording.started());
            loop->tyyTimer();
            // With the server back the next poll is heard, marks the row and clears the notice.
            QVERIFY(audibleSeconds(recording.stop(), SinkRecording::Rate) > 0.3);
            QCOMPARE(data.scalar(QStringLiteral("select bz from x_yyb")).toString(), QStringLiteral("Y"));
            QVERIFY(window.problems->text().isEmpty());
            window.tyy->stop();
        }
        delete GlobalSettings;
        GlobalSettings = nullptr;
    }
};

// Creates the QApplication that the windows, the tray icon and runEventLoop need.
QTEST_MAIN(TestAnnouncer)
#include "tst_announcer.moc"
