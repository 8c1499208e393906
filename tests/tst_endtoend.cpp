#include "core/DataMod.h"
#include "core/Global.h"
#include "desk/DeskHandlers.h"
#include "platform/Gbk.h"
#include "support/CallingFixture.h"
#include "support/SinkRecording.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QtTest>

namespace {

const QString MandarinVoice = QStringLiteral("Chinese (Mandarin, latin as English)");

// The announcer program as installed: its executable and door bell in the
// program folder, and a settings file that chooses a voice and the bell.
bool installAnnouncer(const QString &folder)
{
    const QString bin = QStringLiteral(KQR_BINARY_DIR "/bin/");
    for (const char *file : {"Vocamo", "doorbell.wav"}) {
        QFile::remove(folder + file);
        if (!QFile::copy(bin + file, folder + file))
            return false;
    }
    QFile::setPermissions(folder + "Vocamo", QFile::permissions(bin + "Vocamo"));
    QFile ini(folder + "Vocamo.ini");
    if (!ini.open(QIODevice::WriteOnly))
        return false;
    ini.write(Gbk::encode(QStringLiteral("[Judge]\r\nstryyk=%1\r\nss_qz=是\r\n").arg(MandarinVoice)));
    return true;
}

struct QueueState {
    QStringList spokenInOrder; // sentences marked "Y", by row id
    int unspoken = 0;
    bool spokenArePrefix = true; // no row marked while an older one waits
};

QueueState readQueue(TestDataModule &data)
{
    QueueState state;
    const int count = data.scalar("select count(*) from x_yyb").toInt();
    bool waitingSeen = false;
    for (int i = 0; i < count; ++i) {
        const QString row =
            data.scalar("select bz || nr from x_yyb order by iid limit 1 offset :i", {{"i", i}}).toString();
        if (row.startsWith('Y')) {
            state.spokenInOrder << row.mid(1);
            if (waitingSeen)
                state.spokenArePrefix = false;
        } else {
            ++state.unspoken;
            waitingSeen = true;
        }
    }
    return state;
}

} // namespace

class TestEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void deskCallsAreSpokenByTheRunningAnnouncer()
    {
        if (!pulseServerReachable())
            QSKIP("no PulseAudio server reachable (run under scripts/with-sound.sh)");
        CallingFixture desk(ProgramKind::Desk, installDeskHandlers);
        GlobalSettings->VoiceName = MandarinVoice;
        QVERIFY(installAnnouncer(desk.data.folder()));

        SinkRecording recording;
        QVERIFY(recording.started());
        QProcess announcer;
        announcer.setWorkingDirectory(desk.data.folder());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        announcer.setProcessEnvironment(env);
        announcer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        announcer.start(desk.data.folder() + "Vocamo", {});
        QVERIFY(announcer.waitForStarted(5000));

        const QStringList names{"张三", "李四", "王五"};
        const QDateTime now = QDateTime::currentDateTime();
        for (int i = 0; i < names.size(); ++i)
            desk.addWaiting(names[i], now.addSecs(i - 60));
        desk.reloadWaitingList();
        for (int i = 0; i < names.size(); ++i)
            desk.window().N7->trigger();
        QVERIFY2(desk.prompts.messages().isEmpty(), qPrintable(desk.prompts.messages().join('|')));
        QCOMPARE(desk.waitingNames(), QStringList());
        QCOMPARE(desk.loggedNames(), names);

        QueueState state;
        QElapsedTimer waited;
        waited.start();
        do {
            QTest::qWait(100);
            state = readQueue(desk.data);
            QVERIFY2(state.spokenArePrefix, "a row was spoken before an older one");
            QVERIFY2(announcer.state() == QProcess::Running, "the announcer stopped");
        } while (state.unspoken > 0 && waited.elapsed() < 120000);
        announcer.kill();
        announcer.waitForFinished(5000);
        const double heard = audibleSeconds(recording.stop(), SinkRecording::Rate);

        QCOMPARE(state.spokenInOrder, (QStringList{"请张三取药", "请李四取药", "请王五取药"}));
        // Three door bells and three sentences reached the sound system.
        QVERIFY2(heard > 4.0, qPrintable(QString::number(heard)));
    }
};

QTEST_MAIN(TestEndToEnd)
#include "tst_endtoend.moc"
