#include "platform/AudioOutput.h"
#include "platform/Errors.h"

#include <QElapsedTimer>
#include <QtTest>
#include <cmath>
#include <numbers>

namespace {

constexpr int Rate = 22050;

std::vector<int16_t> tone(double seconds)
{
    std::vector<int16_t> samples(std::size_t(seconds * Rate));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(std::lround(8000 * std::sin(2 * std::numbers::pi * 440 * double(i) / Rate)));
    return samples;
}

} // namespace

class TestAudioOutput : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { AudioOutput::setFirstWriteHook({}); }

    // Speaking blocks the window, so play() must end with the sound, not
    // seconds after it; and it must not end before the sound has played.
    void playEndsWithTheSound_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::newRow("bell-sized, 0.5 s") << 0.5;
        QTest::newRow("sentence-sized, 2 s") << 2.0;
    }
    void playEndsWithTheSound()
    {
        QFETCH(double, seconds);
        try {
            // The first output of a process may find the sink idle and wait for it.
            AudioOutput::play(tone(0.05), Rate, 1);
        } catch (const AppError &error) {
            QSKIP(qPrintable(QStringLiteral("no sound output here (run under scripts/with-sound.sh): ") + error.text()));
        }
        const std::vector<int16_t> samples = tone(seconds);
        int hooks = 0;
        QElapsedTimer sinceFirstWrite;
        AudioOutput::setFirstWriteHook([&] {
            ++hooks;
            sinceFirstWrite.start();
        });
        QElapsedTimer sinceStart;
        sinceStart.start();
        AudioOutput::play(samples, Rate, 1);
        const qint64 total = sinceStart.elapsed();
        QCOMPARE(hooks, 1);
        const qint64 sound = qint64(seconds * 1000);
        QVERIFY2(sinceFirstWrite.elapsed() >= sound - 50,
                 qPrintable(QStringLiteral("returned %1 ms after the first write").arg(sinceFirstWrite.elapsed())));
        QVERIFY2(total <= sound + 500, qPrintable(QStringLiteral("%1 ms for %2 ms of sound").arg(total).arg(sound)));
    }
};

QTEST_GUILESS_MAIN(TestAudioOutput)
#include "tst_audiooutput.moc"
