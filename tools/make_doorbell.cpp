// Writes the announcer's door bell: a two-tone "ding-dong" chime, 1.2 s,
// 22050 Hz mono 16-bit. Usage: make_doorbell OUT.wav
#include "tools/OutputPathArgument.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

namespace {

constexpr int SampleRate = 22050;
constexpr double Length = 1.2;

struct Partial {
    double ratio;  // to the note's frequency
    double level;
    double decay;  // seconds to fall to 1/e
};

// A struck chime bar: the note, a softer octave and a quickly fading
// inharmonic overtone that gives the strike its edge.
constexpr Partial ChimePartials[] = {{1.0, 1.0, 0.32}, {2.0, 0.35, 0.2}, {2.76, 0.18, 0.08}, {1.5, 0.12, 0.3}};

void addNote(std::vector<double> &out, double start, double frequency)
{
    const auto first = std::size_t(start * SampleRate);
    for (std::size_t i = first; i < out.size(); ++i) {
        const double t = double(i - first) / SampleRate;
        const double attack = std::min(1.0, t / 0.004);
        double value = 0;
        for (const Partial &p : ChimePartials)
            value += p.level * std::exp(-t / p.decay) * std::sin(2 * std::numbers::pi * frequency * p.ratio * t);
        out[i] += attack * value;
    }
}

} // namespace

int main(int argc, char **argv)
{
    int status = 0;
    const char *path = outputPathArgument(argc, argv, "make_doorbell OUT.wav", &status);
    if (!path)
        return status;
    std::vector<double> mix(std::size_t(Length * SampleRate), 0.0);
    addNote(mix, 0.0, 659.26);  // E5: "ding"
    addNote(mix, 0.42, 523.25); // C5: "dong", a major third lower

    // Fade the tail to silence so the end does not click.
    const std::size_t fade = SampleRate / 10;
    for (std::size_t i = 0; i < fade; ++i)
        mix[mix.size() - 1 - i] *= double(i) / fade;

    double peak = 0;
    for (double v : mix)
        peak = std::max(peak, std::abs(v));
    std::vector<short> samples(mix.size());
    const double scale = 0.7 * 32767 / peak; // about -3 dBFS
    std::transform(mix.begin(), mix.end(), samples.begin(), [scale](double v) { return short(std::lround(v * scale)); });

    SF_INFO info{};
    info.samplerate = SampleRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE *file = sf_open(path, SFM_WRITE, &info);
    if (!file) {
        std::fprintf(stderr, "%s: %s\n", path, sf_strerror(nullptr));
        return 1;
    }
    const bool complete = sf_writef_short(file, samples.data(), sf_count_t(samples.size())) == sf_count_t(samples.size());
    sf_close(file);
    if (!complete) {
        std::fprintf(stderr, "%s: write failed\n", path);
        return 1;
    }
    return 0;
}
