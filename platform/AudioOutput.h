#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

struct audio_object;

// One playback stream of 16-bit samples on the sound system (PulseAudio when
// a server answers, else the ALSA default device). The speech and the door
// bell both play through it, so a missing sound device is one error for both.
// Every failure throws AppError.
class AudioOutput {
public:
    AudioOutput(int sampleRate, int channels);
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
