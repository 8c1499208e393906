/*
 * Records what the PulseAudio default sink plays, by running parecord on its monitor and gathering
 * raw 16-bit mono samples from its output. The constructor waits until pactl lists the recorder's
 * stream. stop() plays a marker tone through pacat, keeps polling the recording until a Goertzel
 * test finds the tone, and then cuts the samples at the tone's start. audibleSeconds and
 * soundStarts analyse such recordings: the first counts loud 50 ms windows, and the second finds
 * where a known sound's opening recurs by normalized correlation.
 */
#include "support/SinkRecording.h"

#include <QtTest>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

// Generous: only a recorder or marker that never comes fails.
constexpr int WaitMs = 30000;

// The marker: a pure tone at a quarter of the Nyquist frequency (2756.25 Hz,
// 8 samples a period), far from the bell's notes and never held by a voice.
constexpr int MarkerPeriod = 8;
// 0.3 s at 22050 Hz is 6615 samples, enough for the five 441-sample windows that markerStart needs
// in a row (100 ms).
constexpr double MarkerSeconds = 0.3;
constexpr std::size_t Window = SinkRecording::Rate / 50; // 20 ms
constexpr int MarkerWindows = 5;

std::vector<int16_t> markerTone()
{
    std::vector<int16_t> tone(std::size_t(MarkerSeconds * SinkRecording::Rate));
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = int16_t(std::lround(8000 * std::sin(2 * std::numbers::pi * double(i) / MarkerPeriod)));
    return tone;
}

// Share of a window's energy at the marker's frequency (Goertzel), 1 for the pure tone.
bool isMarkerWindow(const int16_t *x, std::size_t n)
{
    // For the 8-sample period this is 2·cos(π/4) = √2; the loop below is the Goertzel recurrence,
    // run alongside the window's total energy.
    const double coefficient = 2 * std::cos(2 * std::numbers::pi / MarkerPeriod);
    double s1 = 0, s2 = 0, energy = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double s0 = x[i] + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
        energy += double(x[i]) * x[i];
    }
    const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    // Needs an RMS above 1000 (mean square 10⁶), so quiet windows fail, and at least 70% of the
    // energy at the marker frequency, so speech or bells fail.
    return energy / double(n) > 1000.0 * 1000.0 && 2 * power / (double(n) * energy) > 0.7;
}

// Index of the marker's start, or -1 while it has not arrived.
qsizetype markerStart(const std::vector<int16_t> &samples)
{
    int run = 0;
    for (std::size_t from = 0; from + Window <= samples.size(); from += Window) {
        run = isMarkerWindow(samples.data() + from, Window) ? run + 1 : 0;
        // The start is the first of the five windows, e.g. when the run reaches 5 at from = 4410,
        // the result is 4410 − 4 × 441 = 2646.
        if (run == MarkerWindows)
            return qsizetype(from - (MarkerWindows - 1) * Window);
    }
    return -1;
}

bool playOnDefaultSink(const std::vector<int16_t> &samples)
{
    QProcess player;
    player.start(QStringLiteral("pacat"),
                 {QStringLiteral("--playback"), QStringLiteral("--raw"), QStringLiteral("--format=s16le"),
                  QStringLiteral("--channels=1"), QStringLiteral("--rate=%1").arg(SinkRecording::Rate)});
    if (!player.waitForStarted(WaitMs))
        return false;
    // Writes two bytes per sample in host order, and closing the write channel gives pacat end of
    // input so it can drain and exit.
    player.write(reinterpret_cast<const char *>(samples.data()), qint64(samples.size() * 2));
    player.closeWriteChannel();
    // Success needs pacat to finish within the wait and with exit code 0.
    return player.waitForFinished(WaitMs) && player.exitCode() == 0;
}

bool recordingStreamListed(qint64 recorderPid)
{
    QProcess list;
    list.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("source-outputs")});
    if (!list.waitForFinished(WaitMs))
        return false;
    // The recorder's PID shows among the source-output properties once the server has attached its
    // recording stream.
    return list.readAllStandardOutput().contains(
        QStringLiteral("application.process.id = \"%1\"").arg(recorderPid).toLatin1());
}

} // namespace

bool pulseServerReachable()
{
    QProcess info;
    info.start(QStringLiteral("pactl"), {QStringLiteral("info")});
    return info.waitForFinished(WaitMs) && info.exitStatus() == QProcess::NormalExit && info.exitCode() == 0;
}

SinkRecording::SinkRecording()
{
    // The format, channels and rate match those of playOnDefaultSink, so the marker is recorded as
    // it was generated.
    m_recorder.start(QStringLiteral("parecord"),
                     {QStringLiteral("--device=@DEFAULT_MONITOR@"), QStringLiteral("--raw"),
                      QStringLiteral("--format=s16le"), QStringLiteral("--channels=1"),
                      QStringLiteral("--rate=%1").arg(Rate), QStringLiteral("--latency-msec=20")});
    // qWaitFor polls pactl until the stream appears, so started() is true only once the server is
    // really recording.
    m_started = m_recorder.waitForStarted(WaitMs) &&
                QTest::qWaitFor([this] { return recordingStreamListed(m_recorder.processId()); }, WaitMs);
}

SinkRecording::~SinkRecording()
{
    // Reached when stop() was never called or did not end the recorder; kill makes sure no
    // parecord outlives the object.
    if (m_recorder.state() != QProcess::NotRunning) {
        m_recorder.kill();
        m_recorder.waitForFinished(WaitMs);
    }
}

// parecord's output piles up in the QProcess buffer, so this must be called repeatedly to gather
// it into m_bytes.
void SinkRecording::collect() { m_bytes += m_recorder.readAllStandardOutput(); }

std::vector<int16_t> SinkRecording::samples() const
{
    // An odd trailing byte is left out; only size / 2 whole samples are copied.
    std::vector<int16_t> result(std::size_t(m_bytes.size()) / 2);
    std::memcpy(result.data(), m_bytes.constData(), result.size() * 2);
    return result;
}

std::vector<int16_t> SinkRecording::stop()
{
    // Whatever was played before reaches the monitor ahead of the marker.
    qsizetype end = -1;
    // If the marker cannot be played, the wait is skipped, end stays −1, and everything recorded
    // is returned.
    if (playOnDefaultSink(markerTone()))
        (void)QTest::qWaitFor(
            [this, &end] {
                collect();
                end = markerStart(samples());
                // Polling also stops if parecord has exited, since no further samples or marker
                // can arrive.
                return end >= 0 || m_recorder.state() == QProcess::NotRunning;
            },
            WaitMs);
    // terminate lets parecord end normally; the collect that follows picks up what it wrote last.
    m_recorder.terminate();
    m_recorder.waitForFinished(WaitMs);
    collect();
    std::vector<int16_t> recorded = samples();
    if (end >= 0)
        recorded.resize(std::size_t(end));
    else
        qWarning("SinkRecording: the end marker was not heard; returning everything recorded");
    return recorded;
}

double audibleSeconds(const std::vector<int16_t> &samples, int sampleRate)
{
    // 50 ms windows: at 22050 Hz that is 1102 samples, and a trailing partial window is ignored.
    const std::size_t window = std::size_t(sampleRate) / 20;
    int audible = 0;
    for (std::size_t from = 0; from + window <= samples.size(); from += window) {
        double sum = 0;
        for (std::size_t i = from; i < from + window; ++i)
            sum += double(samples[i]) * samples[i];
        audible += std::sqrt(sum / double(window)) > 300 ? 1 : 0;
    }
    // Each window above 300 RMS counts 0.05 s, e.g. 30 loud windows → 1.5 s.
    return audible * 0.05;
}

std::vector<std::size_t> soundStarts(const std::vector<int16_t> &recording, const std::vector<int16_t> &sound)
{
    // Normalized correlation of the sound's opening with positions of the
    // recording, at half the rate (pairs averaged) to keep it quick.
    const auto halved = [](const std::vector<int16_t> &x, std::size_t limit) {
        std::vector<double> y(std::min(x.size(), limit) / 2);
        for (std::size_t i = 0; i < y.size(); ++i)
            y[i] = (double(x[2 * i]) + x[2 * i + 1]) / 2;
        return y;
    };
    // At Rate the opening is the sound's first 2205 samples, halved to 1102 values.
    const std::vector<double> opening = halved(sound, SinkRecording::Rate / 10);
    const std::vector<double> heard = halved(recording, recording.size());
    const std::size_t m = opening.size();
    std::vector<std::size_t> starts;
    // An empty sound, or a recording shorter than the opening, yields no starts.
    if (m == 0 || heard.size() < m)
        return starts;
    double openingEnergy = 0;
    for (double v : opening)
        openingEnergy += v * v;
    const auto correlation = [&](std::size_t p) {
        double dot = 0, energy = 0;
        for (std::size_t k = 0; k < m; ++k) {
            dot += heard[p + k] * opening[k];
            energy += heard[p + k] * heard[p + k];
        }
        // Positions whose RMS is 300 or less score 0, so silence never matches; otherwise the
        // value is a cosine similarity between −1 and 1.
        return energy > double(m) * 300.0 * 300.0 ? dot / std::sqrt(energy * openingEnergy) : 0.0;
    };

    // A periodic sound also matches itself a few periods on: the best match
    // near the first one is the start, and the sound does not recur before it ends.
    constexpr double Threshold = 0.8;
    // Measured in halved samples, like p and m.
    const std::size_t soundLength = sound.size() / 2;
    std::size_t p = 0;
    while (p + m <= heard.size()) {
        if (correlation(p) < Threshold) {
            ++p;
            continue;
        }
        // The first position over the threshold may come before the best alignment, so the peak is
        // sought within one opening length from it.
        std::size_t bestAt = p;
        double best = 0;
        for (std::size_t q = p; q < p + m && q + m <= heard.size(); ++q) {
            const double c = correlation(q);
            if (c > best) {
                best = c;
                bestAt = q;
            }
        }
        // Doubling turns the halved index back into a sample index at Rate, so every reported
        // start is even.
        starts.push_back(2 * bestAt);
        // Jumping past at least the whole sound keeps a periodic sound's matches within itself
        // from being reported again.
        p = bestAt + std::max(soundLength, m);
    }
    return starts;
}
