#include "platform/SoundPlayer.h"

#include "platform/AudioOutput.h"
#include "platform/Errors.h"

#include <QFile>
#include <QtDebug>
#include <cmath>
#include <numbers>
#include <sndfile.h>

namespace {

SndfileSoundPlayer realPlayer;
SoundPlayer *current = &realPlayer;

} // namespace

std::optional<SoundClip> loadSoundFile(const QString &path)
{
    SF_INFO info{};
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        return std::nullopt;
    SoundClip clip;
    clip.sampleRate = info.samplerate;
    clip.channels = info.channels;
    clip.samples.resize(std::size_t(info.frames) * std::size_t(info.channels));
    const sf_count_t read = sf_readf_short(file, clip.samples.data(), info.frames);
    sf_close(file);
    if (read <= 0 || clip.sampleRate <= 0 || clip.channels <= 0)
        return std::nullopt;
    clip.samples.resize(std::size_t(read) * std::size_t(info.channels));
    return clip;
}

SoundClip fallbackTone()
{
    // A soft 880 Hz chime of a third of a second that fades out.
    SoundClip tone;
    tone.sampleRate = 22050;
    tone.channels = 1;
    const int count = tone.sampleRate / 3;
    tone.samples.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        const double t = double(i) / tone.sampleRate;
        const double attack = std::min(1.0, t / 0.005);
        const double envelope = attack * std::exp(-t / 0.08);
        const double wave = std::sin(2 * std::numbers::pi * 880 * t) + 0.3 * std::sin(2 * std::numbers::pi * 1760 * t);
        tone.samples.push_back(int16_t(std::lround(12000 * envelope * wave)));
    }
    return tone;
}

bool SndfileSoundPlayer::playFile(const QString &path)
{
    std::optional<SoundClip> clip = loadSoundFile(path);
    if (!clip)
        clip = fallbackTone();
    try {
        AudioOutput::play(clip->samples, clip->sampleRate, clip->channels);
        return true;
    } catch (const AppError &error) {
        qWarning().noquote() << "sound not played:" << path << error.text();
        return false;
    }
}

SoundPlayer &soundPlayer() { return *current; }

void setSoundPlayer(SoundPlayer *replacement) { current = replacement ? replacement : &realPlayer; }
