#pragma once
#include <QString>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// Plays a sound file synchronously. Like the door bell it stands for, it
// reports trouble only through its result and never throws: a file that
// cannot be read plays the built-in tone instead, and the caller goes on
// (the sentence after the bell is spoken either way).
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    // Returns once the sound has ended; false when nothing could be played.
    virtual bool playFile(const QString &path) = 0;
};

// The sound player in force: the real one unless a test installed another.
SoundPlayer &soundPlayer();
// Installs a replacement (not owned); nullptr restores the real one.
void setSoundPlayer(SoundPlayer *replacement);

// Decoded sound: interleaved 16-bit samples.
struct SoundClip {
    std::vector<int16_t> samples;
    int sampleRate = 0;
    int channels = 0;
    double seconds() const { return sampleRate > 0 && channels > 0 ? double(samples.size()) / channels / sampleRate : 0; }
};

// The file decoded with libsndfile (WAV and the other formats it reads);
// empty when it is missing or not a sound file. A file longer than
// MaxSoundFileSamples samples is cut there, whatever its header claims.
std::optional<SoundClip> loadSoundFile(const QString &path);
inline constexpr std::size_t MaxSoundFileSamples = std::size_t(16) << 20;
// The short tone played in place of a file that cannot be read.
SoundClip fallbackTone();
// What playFile plays for that file: its sound, or the tone when it cannot
// be read or its format is one the sound system cannot take.
SoundClip soundToPlay(const QString &path);

// Plays through AudioOutput.
class SndfileSoundPlayer final : public SoundPlayer {
public:
    bool playFile(const QString &path) override;
};
