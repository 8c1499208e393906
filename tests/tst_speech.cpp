/*
 * Tests the espeak-based speech engine and the sound player: the voice list, how long and how loud
 * synthesized speech is, argument checks, the doorbell file and fallback tone, and playback to a
 * real or missing sound server. Most tests measure the sample buffers that synthesize returns,
 * using the rms helper. The synthesize wrapper stores the engine's sample rate in m_sampleRate, so
 * tests read that field only after calling it. The two playback tests skip unless a PulseAudio
 * server is reachable, or unless the machine has no sound card.
 */
#include "platform/Errors.h"
#include "platform/SoundPlayer.h"
#include "platform/SpeechEngine.h"
#include "support/SinkRecording.h"

#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <QtTest>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace {

// Voices are matched by exact equality against the engine's descriptions in voiceIndex, so these
// strings must match the list word for word.
const QString Mandarin = QStringLiteral("Chinese (Mandarin, latin as English)");
const QString Cantonese = QStringLiteral("Chinese (Cantonese)");
const QString TestSentence = QStringLiteral("请林若川到药房1号窗口拿药");
// KQR_SOURCE_DIR is a string literal macro, joined to the relative path at compile time.
const QString DoorbellPath = QStringLiteral(KQR_SOURCE_DIR "/resources/doorbell.wav");

// Root mean square of samples from index from onward, for count samples, clamped to the vector's
// end. The default count means to the end. An empty range, such as from at or past the end,
// returns 0 instead of dividing by zero.
double rms(const std::vector<int16_t> &samples, std::size_t from = 0, std::size_t count = SIZE_MAX)
{
    // from + count is formed only when count is not SIZE_MAX, so the default cannot overflow. For
    // example, size 1000 with from 780 and the default count gives end 1000, which is 220 samples.
    const std::size_t end = std::min(samples.size(), count == SIZE_MAX ? samples.size() : from + count);
    if (from >= end)
        return 0;
    double sum = 0;
    for (std::size_t i = from; i < end; ++i)
        sum += double(samples[i]) * samples[i];
    return std::sqrt(sum / double(end - from));
}


// Points the sound system at a server that is not there, for one test.
class NoPulseServer {
public:
    // Records both the value and whether the variable was set at all, so the destructor can tell
    // an empty value from an unset variable and restore it exactly.
    NoPulseServer() : m_saved(qgetenv("PULSE_SERVER")), m_had(qEnvironmentVariableIsSet("PULSE_SERVER"))
    {
        qputenv("PULSE_SERVER", "unix:/nonexistent/kqr-no-server");
    }
    ~NoPulseServer()
    {
        if (m_had)
            qputenv("PULSE_SERVER", m_saved);
        else
            qunsetenv("PULSE_SERVER");
    }

private:
    QByteArray m_saved;
    bool m_had;
};

// True only when the ALSA card list can be read and does not report no soundcards. An unreadable
// file counts as no card.
bool machineHasSoundCard()
{
    QFile cards(QStringLiteral("/proc/asound/cards"));
    return cards.open(QIODevice::ReadOnly) && !cards.readAll().contains("no soundcards");
}

} // namespace

class TestSpeech : public QObject {
    Q_OBJECT

private:
    // One engine object serves every test function of this class.
    EspeakSpeechEngine m_engine;

    // A missing voice stops the whole test run through qFatal, rather than failing one test.
    int voiceIndex(const QString &description)
    {
        const int index = int(m_engine.voiceDescriptions().indexOf(description));
        if (index < 0)
            qFatal("voice %s is not installed", qPrintable(description));
        return index;
    }

    // Looks up the voice by description and records the sample rate the engine reports in
    // m_sampleRate for the caller.
    std::vector<int16_t> synthesize(const QString &voice, int rate, int volume, const QString &text)
    {
        int sampleRate = 0;
        std::vector<int16_t> samples = m_engine.synthesize(voiceIndex(voice), rate, volume, text, &sampleRate);
        m_sampleRate = sampleRate;
        return samples;
    }

    // Holds 0 until the first synthesize call, then the rate of the latest one.
    int m_sampleRate = 0;

private slots:
    void voiceListHasChineseVoicesOnceEach()
    {
        const QStringList voices = m_engine.voiceDescriptions();
        QVERIFY(voices.contains(Mandarin));
        QVERIFY(voices.contains(Cantonese));
        // A voice is found by its description, so each must be unique.
        QCOMPARE(QSet<QString>(voices.begin(), voices.end()).size(), voices.size());
    }

    void sentenceIsAudible_data()
    {
        QTest::addColumn<QString>("voice");
        QTest::newRow("Mandarin") << Mandarin;
        QTest::newRow("Cantonese") << Cantonese;
    }
    // A length between 1.5 and 8 seconds and an rms above 1000 show that real speech was produced,
    // not silence or a cut-off clip.
    void sentenceIsAudible()
    {
        QFETCH(QString, voice);
        const std::vector<int16_t> samples = synthesize(voice, 0, 100, TestSentence);
        QVERIFY(m_sampleRate > 0);
        const double seconds = double(samples.size()) / m_sampleRate;
        QVERIFY2(seconds > 1.5 && seconds < 8, qPrintable(QString::number(seconds)));
        QVERIFY2(rms(samples) > 1000, qPrintable(QString::number(rms(samples))));
    }

    // Rate 0 is espeak-ng's normal 175 words per minute; the ends stay within
    // what a listener follows. Speech time roughly follows the word rate.
    void rateSetsSpeed_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("wordsPerMinute");
        QTest::newRow("slowest") << -10 << 80;
        QTest::newRow("default -2") << -2 << 156;
        QTest::newRow("normal") << 0 << 175;
        QTest::newRow("fastest") << 10 << 390;
    }
    // First checks the rate-to-words-per-minute mapping, then the length ratio. At rate 10, 390
    // wpm gives an expected ratio of 175/390 ≈ 0.449, and anything from about 0.359 to 0.538
    // passes the 20 % band.
    void rateSetsSpeed()
    {
        QFETCH(int, rate);
        QFETCH(int, wordsPerMinute);
        QCOMPARE(EspeakSpeechEngine::wordsPerMinute(rate), wordsPerMinute);
        // Normal-rate speech is synthesized as the reference each time, so the ratio does not
        // depend on the sentence's own length.
        const double normal = double(synthesize(Mandarin, 0, 100, TestSentence).size());
        const double length = double(synthesize(Mandarin, rate, 100, TestSentence).size());
        const double expected = 175.0 / wordsPerMinute;
        QVERIFY2(std::abs(length / normal - expected) < 0.2 * expected,
                 qPrintable(QStringLiteral("%1 vs %2").arg(length / normal).arg(expected)));
    }

    // Volume 50 must give between a quarter and three quarters of the full-volume rms. The volume
    // must change the samples, but need not scale them exactly linearly.
    void volumeScalesLoudness()
    {
        const double full = rms(synthesize(Mandarin, 0, 100, TestSentence));
        const double half = rms(synthesize(Mandarin, 0, 50, TestSentence));
        QVERIFY2(half < 0.75 * full && half > 0.25 * full, qPrintable(QStringLiteral("%1 / %2").arg(half).arg(full)));
    }

    // Refused before any sound is made, also where no sound system exists.
    void badArgumentsThrow_data()
    {
        QTest::addColumn<int>("voice");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("volume");
        // A separate engine is built just to count voices. The count is the first index past the
        // end.
        const int count = int(EspeakSpeechEngine().voiceDescriptions().size());
        QTest::newRow("voice not found (-1)") << -1 << 0 << 100;
        QTest::newRow("voice past the end") << count << 0 << 100;
        QTest::newRow("rate above 10") << 0 << 11 << 100;
        QTest::newRow("rate below -10") << 0 << -11 << 100;
        QTest::newRow("volume above 100") << 0 << 0 << 101;
        QTest::newRow("volume below 0") << 0 << 0 << -1;
    }
    void badArgumentsThrow()
    {
        QFETCH(int, voice);
        QFETCH(int, rate);
        QFETCH(int, volume);
        // Voice 0 is valid in the rate and volume rows, so each row tests only its one bad
        // argument.
        QVERIFY_THROWS_EXCEPTION(AppError, m_engine.speak(voice, rate, volume, TestSentence));
    }

    // The bundled chime must load as mono at 22050 Hz, last 1 to 1.5 s and be clearly audible. Its
    // largest absolute sample must stay below 32000, short of the 16-bit limit.
    void doorbellIsAShortCleanChime()
    {
        const std::optional<SoundClip> bell = loadSoundFile(DoorbellPath);
        QVERIFY(bell);
        QCOMPARE(bell->channels, 1);
        QCOMPARE(bell->sampleRate, 22050);
        QVERIFY2(bell->seconds() >= 1.0 && bell->seconds() <= 1.5, qPrintable(QString::number(bell->seconds())));
        QVERIFY(rms(bell->samples) > 2000);
        const auto peak = std::max_element(bell->samples.begin(), bell->samples.end(),
                                           [](int16_t a, int16_t b) { return std::abs(a) < std::abs(b); });
        QVERIFY2(std::abs(*peak) < 32000, "clipped");
        // Ends in silence, so no click.
        QVERIFY(rms(bell->samples, bell->samples.size() - 220) < 100);
    }

    void unreadableSoundFilesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("content"); // empty: no file at all
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("not a sound") << QByteArray("RIFF but no wave at all");
    }
    void unreadableSoundFilesAreRefused()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("doorbell.wav"));
        // A null QByteArray marks the missing row. QByteArray("") is empty but not null, so an
        // empty file is written for that row.
        if (!content.isNull()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        QVERIFY(!loadSoundFile(path));
    }

    // The tone returned by fallbackTone must last between 0.1 and 1 s and be audible.
    void fallbackToneIsShortAndAudible()
    {
        const SoundClip tone = fallbackTone();
        QVERIFY(tone.seconds() > 0.1 && tone.seconds() < 1.0);
        QVERIFY(rms(tone.samples) > 1000);
    }

    // The real classes on the real sound system: bell, the tone of a missing
    // file and a sentence must reach the sink.
    void bellAndSpeechReachTheSoundSystem()
    {
        if (!pulseServerReachable())
            QSKIP("no PulseAudio server reachable (run under scripts/with-sound.sh)");
        QTemporaryDir dir;
        const QString sentence = QStringLiteral("请张三取药");
        // The expected length adds all three sounds: the doorbell, the fallback tone for the
        // missing file, and the sentence at rate -2. The synthesize call also sets m_sampleRate,
        // which the division uses.
        const double expected = loadSoundFile(DoorbellPath)->seconds() + fallbackTone().seconds()
            + double(synthesize(Mandarin, -2, 100, sentence).size()) / m_sampleRate;

        // Recording starts before any playback so the capture covers all three sounds.
        SinkRecording recording;
        QVERIFY(recording.started());
        SndfileSoundPlayer player;
        QVERIFY(player.playFile(DoorbellPath));
        // A missing file still returns true, because the fallback tone counted in expected plays
        // instead.
        QVERIFY(player.playFile(dir.filePath(QStringLiteral("missing.wav"))));
        m_engine.speak(voiceIndex(Mandarin), -2, 100, sentence);
        const std::vector<int16_t> heard = recording.stop();

        // audibleSeconds measures the recorded mix at the recorder's rate. Reaching 80 % of the
        // expected length is accepted.
        const double audible = audibleSeconds(heard, SinkRecording::Rate);
        QVERIFY2(audible > 0.8 * expected,
                 qPrintable(QStringLiteral("heard %1 s of %2 s").arg(audible).arg(expected)));
    }

    void noSoundDeviceIsAnErrorForSpeechOnly()
    {
        // With a real card, ALSA would still play without the PulseAudio server, so the failure
        // could not be observed.
        if (machineHasSoundCard())
            QSKIP("this machine has a sound card, so ALSA would still play");
        // The guard points PULSE_SERVER at a missing socket until this function returns, then
        // restores it.
        NoPulseServer noServer;
        try {
            m_engine.speak(voiceIndex(Mandarin), 0, 100, QStringLiteral("请张三取药"));
            QFAIL("speaking without a sound device did not fail");
        } catch (const AppError &error) {
            // The error text must begin with the engine's message for a sound output device that
            // cannot be opened.
            QVERIFY2(error.text().startsWith(QStringLiteral("无法打开声音输出设备")), qPrintable(error.text()));
        }
        // The bell fails quietly: the sentence after it is still tried.
        QVERIFY(!SndfileSoundPlayer().playFile(DoorbellPath));
    }
};

// Runs the tests without creating a GUI application object.
QTEST_GUILESS_MAIN(TestSpeech)
#include "tst_speech.moc"
