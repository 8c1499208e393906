/*
 * Decodes sound files with libsndfile into interleaved 16-bit clips and plays them through
 * AudioOutput. soundToPlay swaps in a synthesised chime when a file cannot be decoded or its
 * format cannot be played, so playFile always has something to play. soundPlayer() returns
 * whatever a module-level pointer holds; it starts at a static SndfileSoundPlayer, and
 * setSoundPlayer redirects it.
 */
#include "platform/SoundPlayer.h"

#include "platform/AudioOutput.h"
#include "platform/Errors.h"

#include <QFile>
#include <QtDebug>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <sndfile.h>

namespace {

// The real player, and the pointer to the player in force; setSoundPlayer falls back to this one
// when given nullptr.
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
    // A header with no rate or no channels reads nothing, so the clip stays empty and the function
    // returns nullopt.
    if (clip.sampleRate > 0 && clip.channels > 0) {
        // Read in blocks: the frame count in a header is no promise, and a
        // forged one must not size an allocation.
        constexpr sf_count_t BlockFrames = 4096;
        std::vector<int16_t> block(std::size_t(BlockFrames) * std::size_t(clip.channels));
        while (clip.samples.size() < MaxSoundFileSamples) {
            const sf_count_t read = sf_readf_short(file, block.data(), BlockFrames);
            if (read <= 0)
                break;
            // This caps the last block so that samples stops at exactly MaxSoundFileSamples, which
            // also ends the loop.
            const std::size_t count =
                std::min(std::size_t(read) * std::size_t(clip.channels), MaxSoundFileSamples - clip.samples.size());
            clip.samples.insert(clip.samples.end(), block.begin(), block.begin() + std::ptrdiff_t(count));
        }
    }
    // The file is closed on every path once it has opened, including when nothing was read.
    sf_close(file);
    if (clip.samples.empty())
        return std::nullopt;
    return clip;
}

SoundClip fallbackTone()
{
    // A soft 880 Hz chime of a third of a second that fades out.
    SoundClip tone;
    tone.sampleRate = 22050;
    tone.channels = 1;
    // 22050 / 3 = 7350 mono samples.
    const int count = tone.sampleRate / 3;
    tone.samples.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        const double t = double(i) / tone.sampleRate;
        // Volume rises over 5 ms and then decays with an 80 ms time constant; at 0.24 s the
        // envelope is about e^-3 ≈ 0.05. The peak of 12000 × 1.3 = 15600 fits in int16.
        const double attack = std::min(1.0, t / 0.005);
        const double envelope = attack * std::exp(-t / 0.08);
        const double wave = std::sin(2 * std::numbers::pi * 880 * t) + 0.3 * std::sin(2 * std::numbers::pi * 1760 * t);
        tone.samples.push_back(int16_t(std::lround(12000 * envelope * wave)));
    }
    return tone;
}

SoundClip soundToPlay(const QString &path)
{
    std::optional<SoundClip> clip = loadSoundFile(path);
    if (!clip || !AudioOutput::formatPlayable(clip->sampleRate, clip->channels))
        return fallbackTone();
    return std::move(*clip);
}

bool SndfileSoundPlayer::playFile(const QString &path)
{
    const SoundClip clip = soundToPlay(path);
    try {
        AudioOutput::play(clip.samples, clip.sampleRate, clip.channels);
        return true;
    } catch (const AppError &error) {
        // Once per kind of trouble: without a sound device every bell fails alike.
        static QString lastReason;
        // std::exchange stores the new text and returns the old one, so a warning is written only
        // when the reason differs from the previous failure's. Two reasons that alternate each
        // warn every time.
        if (std::exchange(lastReason, error.text()) != error.text())
            qWarning().noquote() << "sound not played:" << path << error.text();
        return false;
    }
}

SoundPlayer &soundPlayer() { return *current; }

void setSoundPlayer(SoundPlayer *replacement) { current = replacement ? replacement : &realPlayer; }
