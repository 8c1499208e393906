#pragma once
#include <QProcess>
#include <cstdint>
#include <vector>

// True when a PulseAudio server answers (scripts/with-sound.sh starts one).
bool pulseServerReachable();

// What the default sink plays, recorded from its monitor (the null sink
// "kqr_null" under scripts/with-sound.sh), 22050 Hz mono.
class SinkRecording {
public:
    static constexpr int Rate = 22050;

    SinkRecording();
    bool started() const { return m_started; }
    // Ends the recording and returns its samples.
    std::vector<int16_t> stop();

private:
    QProcess m_recorder;
    bool m_started = false;
};

// Seconds of 50 ms windows that are clearly not silence.
double audibleSeconds(const std::vector<int16_t> &samples, int sampleRate);
