#pragma once
#include "platform/Errors.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

struct audio_object;

// The sound output cannot be opened or stops working (no sound server, no
// device): nothing at all can be heard, whatever is played.
class SoundOutputError : public AppError {
public:
    using AppError::AppError;
};

// One playback stream of 16-bit samples on the sound system (PulseAudio when
// a server answers, else the ALSA default device). The speech and the door
// bell both play through it, so a missing sound device is one error for both.
// A format the sound system cannot take throws AppError before the sound
// system is asked for anything; every failure of the output itself throws
// SoundOutputError.
class AudioOutput {
public:
    AudioOutput(int sampleRate, int channels);

    // True when the sound system takes 16-bit samples of that rate and
    // channel count (PulseAudio's own limits, which it enforces by aborting
    // the program).
    static bool formatPlayable(int sampleRate, int channels);
    ~AudioOutput();
    AudioOutput(const AudioOutput &) = delete;
    AudioOutput &operator=(const AudioOutput &) = delete;

    // Interleaved samples; blocks while the sound system's buffer is full.
    void write(const int16_t *samples, std::size_t count);
    // Returns once everything written has been played.
    void drain();

    // Opens an output, plays the samples to their end and closes it.
    static void play(const std::vector<int16_t> &samples, int sampleRate, int channels);

    // Called on every output just before its first samples go to the sound
    // system; lets a benchmark time the way from a request to audible sound.
    // An empty function removes the hook.
    static void setFirstWriteHook(std::function<void()> hook);

private:
    audio_object *m_device = nullptr;
    bool m_written = false;
};
