#pragma once
#include <QByteArray>
#include <QProcess>
#include <cstdint>
#include <vector>

// True when a PulseAudio server answers (scripts/with-sound.sh starts one).
bool pulseServerReachable();

// What the default sink plays, recorded from its monitor (the null sink
// "kqr_null" under scripts/with-sound.sh), 22050 Hz mono. Waits for
// conditions, never for a time: recording starts once the server lists the
// recorder's stream, and stop() plays a marker tone after everything else and
// keeps recording until the marker arrives, so every sound played before
// stop() is in the samples it returns, whatever the machine's load.
class SinkRecording {
public:
    static constexpr int Rate = 22050;

    SinkRecording();
    ~SinkRecording();
    bool started() const { return m_started; }
    // Ends the recording and returns its samples up to the marker.
    std::vector<int16_t> stop();

private:
    void collect();
    std::vector<int16_t> samples() const;

    QProcess m_recorder;
    QByteArray m_bytes;
    bool m_started = false;
};

// Seconds of 50 ms windows that are clearly not silence.
double audibleSeconds(const std::vector<int16_t> &samples, int sampleRate);

// Where a sound begins in a recording, both mono at SinkRecording::Rate: the
// sample indexes at which the sound's first 100 ms recur, in order.
std::vector<std::size_t> soundStarts(const std::vector<int16_t> &recording, const std::vector<int16_t> &sound);
