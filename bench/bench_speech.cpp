// How fast espeak-ng synthesises the test sentence, as a multiple of real
// time (median of several runs), and, when a sound server answers, how long
// speak() takes until its first samples reach the sound system.
#include "platform/AudioOutput.h"
#include "platform/Errors.h"
#include "platform/SpeechEngine.h"

#include "BenchTiming.h"

#include <QCoreApplication>
#include <QTextStream>
#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const QString Sentence = QStringLiteral("请林若川到药房1号窗口拿药");

// The helper wraps the values in bench::Timings and reuses its median.
double median(std::vector<double> values) { return bench::Timings(std::move(values)).median(); }

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    EspeakSpeechEngine engine;
    // The voice is found by its description text. An index below 0 means no such voice, and the
    // benchmark exits with 1.
    const int mandarin = int(engine.voiceDescriptions().indexOf(QStringLiteral("Chinese (Mandarin, latin as English)")));
    if (mandarin < 0) {
        out << "no Mandarin voice installed\n";
        return 1;
    }

    constexpr int Runs = 10;
    std::vector<double> factors;
    std::vector<double> synthMs;
    double audioSeconds = 0;
    for (int run = 0; run < Runs; ++run) {
        int sampleRate = 0;
        const auto start = Clock::now();
        const std::vector<int16_t> samples = engine.synthesize(mandarin, 0, 100, Sentence, &sampleRate);
        const double ms = millisecondsSince(start);
        // Audio length is samples over rate, for example 48,000 samples at 16,000 Hz → 3 s.
        audioSeconds = double(samples.size()) / sampleRate;
        synthMs.push_back(ms);
        // The factor is speech time over synthesis time: 3 s made in 150 ms gives 3,000 / 150 =
        // 20× real time.
        factors.push_back(audioSeconds * 1000 / ms);
    }
    bench::expect(audioSeconds > 0, QStringLiteral("no speech synthesised"));
    out << "synthesis of " << audioSeconds << " s of speech: median " << median(synthMs) << " ms, "
        << median(factors) << "x real time (" << Runs << " runs, voice list read each run)\n";

    constexpr int PlayRuns = 3;
    std::vector<double> firstSampleMs;
    Clock::time_point start;
    // The hook captures start by reference, so each first write is measured from the start of the
    // speak() call that produced it.
    AudioOutput::setFirstWriteHook([&] { firstSampleMs.push_back(millisecondsSince(start)); });
    // An AppError from any speak() skips the playback figures and prints its text, and the exit
    // status still comes from the checks.
    try {
        for (int run = 0; run < PlayRuns; ++run) {
            start = Clock::now();
            engine.speak(mandarin, 0, 100, Sentence);
        }
        // One first write is expected for each speak() call, three in all.
        bench::expect(int(firstSampleMs.size()) == PlayRuns,
                      QStringLiteral("%1 of %2 runs reached the sound system").arg(firstSampleMs.size()).arg(PlayRuns));
        out << "speak() to first samples on the sound system: median " << median(firstSampleMs) << " ms ("
            << PlayRuns << " runs)\n";
    } catch (const AppError &error) {
        out << "no playback measured: " << error.text() << "\n";
    }
    // The hook is cleared before firstSampleMs and start go out of scope.
    AudioOutput::setFirstWriteHook({});
    return bench::exitStatus();
}
