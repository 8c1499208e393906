#include "core/DataMod.h"
#include "core/Global.h"
#include "desk/DeskHandlers.h"
#include "platform/Gbk.h"
#include "platform/SoundPlayer.h"
#include "platform/SpeechEngine.h"
#include "support/CallingFixture.h"
#include "support/SinkRecording.h"
#include "support/Waiting.h"

#include <QFile>
#include <QProcess>
#include <QtTest>

namespace {

const QString MandarinVoice = QStringLiteral("Chinese (Mandarin, latin as English)");
constexpr int AnnouncerRate = -2; // the rate of a settings file without one

// Names whose sentences differ in length, so that a sentence heard after the
// wrong bell does not pass for the right one.
const QStringList Names{"李", "张三丰", "诸葛孔明先生"};

QString sentenceFor(const QString &name) { return QStringLiteral("请") + name + QStringLiteral("取药"); }

// A sentence as the announcer's voice says it, at the recording's rate.
std::vector<int16_t> synthesized(const QString &sentence)
{
    EspeakSpeechEngine engine;
    int rate = 0;
    const int voice = int(engine.voiceDescriptions().indexOf(MandarinVoice));
    std::vector<int16_t> samples = engine.synthesize(voice, AnnouncerRate, 100, sentence, &rate);
    return rate == SinkRecording::Rate ? samples : std::vector<int16_t>{};
}

std::vector<int16_t> doorbellSamples()
{
    const std::optional<SoundClip> bell = loadSoundFile(QStringLiteral(KQR_SOURCE_DIR "/resources/doorbell.wav"));
    return bell && bell->channels == 1 && bell->sampleRate == SinkRecording::Rate ? bell->samples
                                                                                   : std::vector<int16_t>{};
}

// Checks that after each door bell the sentence of that call was heard, in
// order: the sound between one bell's end and the next bell is most of that
// sentence's synthesised sound and not much more. Returns what is wrong.
QStringList callsHeard(const std::vector<int16_t> &recording, const std::vector<int16_t> &bell,
                       const QList<std::vector<int16_t>> &sentences)
{
    const std::vector<std::size_t> bells = soundStarts(recording, bell);
    if (bells.size() != std::size_t(sentences.size()))
        return {QStringLiteral("%1 door bells heard for %2 calls").arg(bells.size()).arg(sentences.size())};
    QStringList problems;
    for (qsizetype i = 0; i < sentences.size(); ++i) {
        const std::size_t from = std::min(recording.size(), bells[i] + bell.size());
        const std::size_t to = i + 1 < sentences.size() ? bells[i + 1] : recording.size();
        const double heard =
            audibleSeconds(std::vector<int16_t>(recording.begin() + qsizetype(from), recording.begin() + qsizetype(std::max(from, to))),
                           SinkRecording::Rate);
        const double expected = audibleSeconds(sentences[i], SinkRecording::Rate);
        if (heard < 0.8 * expected || heard > 1.25 * expected + 0.1)
            problems << QStringLiteral("call %1: %2 s heard after its bell, its sentence has %3 s")
                            .arg(i + 1)
                            .arg(heard)
                            .arg(expected);
    }
    return problems;
}

std::vector<int16_t> joined(const QList<std::vector<int16_t>> &pieces)
{
    std::vector<int16_t> all;
    for (const std::vector<int16_t> &piece : pieces)
        all.insert(all.end(), piece.begin(), piece.end());
    return all;
}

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
    // The check of what was heard, on recordings put together from the bell
    // and the synthesised sentences: it must catch a silent or misplaced sentence.
    void hearingCheckCatchesSilentOrSwappedSentences_data()
    {
        QTest::addColumn<QList<int>>("played"); // per call: the sentence heard after its bell, -1 for silence
        QTest::addColumn<bool>("passes");
        QTest::newRow("all three in order") << QList<int>{0, 1, 2} << true;
        QTest::newRow("second silent") << QList<int>{0, -1, 2} << false;
        QTest::newRow("last silent") << QList<int>{0, 1, -1} << false;
        QTest::newRow("first two swapped") << QList<int>{1, 0, 2} << false;
        QTest::newRow("last two swapped") << QList<int>{0, 2, 1} << false;
    }
    void hearingCheckCatchesSilentOrSwappedSentences()
    {
        QFETCH(QList<int>, played);
        QFETCH(bool, passes);
        const std::vector<int16_t> bell = doorbellSamples();
        QVERIFY(!bell.empty());
        QList<std::vector<int16_t>> sentences;
        for (const QString &name : Names)
            sentences << synthesized(sentenceFor(name));
        QVERIFY(!sentences.first().empty());
        const std::vector<int16_t> pause(SinkRecording::Rate / 5, 0);
        QList<std::vector<int16_t>> recording;
        for (int call = 0; call < played.size(); ++call) {
            const int heard = played[call];
            recording << bell << pause
                      << (heard >= 0 ? sentences[heard] : std::vector<int16_t>(sentences[call].size(), 0)) << pause;
        }
        const QStringList problems = callsHeard(joined(recording), bell, sentences);
        QVERIFY2(problems.isEmpty() == passes, qPrintable(problems.join('\n')));
    }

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
        QVERIFY(announcer.waitForStarted(WaitForConditionMs));

        const QStringList &names = Names;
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
        bool keptOrder = true;
        const bool allSpoken = QTest::qWaitFor(
            [&] {
                state = readQueue(desk.data);
                keptOrder = keptOrder && state.spokenArePrefix;
                return state.unspoken == 0 || announcer.state() != QProcess::Running;
            },
            120000);
        QVERIFY2(announcer.state() == QProcess::Running, "the announcer stopped");
        announcer.kill();
        announcer.waitForFinished(5000);
        const std::vector<int16_t> heard = recording.stop();
        QVERIFY2(allSpoken, qPrintable(QStringLiteral("%1 rows still unspoken").arg(state.unspoken)));
        QVERIFY2(keptOrder, "a row was spoken before an older one");

        QStringList sentences;
        QList<std::vector<int16_t>> sounds;
        for (const QString &name : names) {
            sentences << sentenceFor(name);
            sounds << synthesized(sentenceFor(name));
        }
        QCOMPARE(state.spokenInOrder, sentences);
        // Each call's bell and then its sentence reached the sound system, in order.
        const QStringList problems = callsHeard(heard, doorbellSamples(), sounds);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
    }
};

QTEST_MAIN(TestEndToEnd)
#include "tst_endtoend.moc"
