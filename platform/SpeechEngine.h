#pragma once
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

// The text-to-speech voices of the machine. Both calls run on the user-interface
// thread and throw AppError on any failure.
class SpeechEngine {
public:
    // The rates speak() takes.
    static constexpr int MinRate = -10;
    static constexpr int MaxRate = 10;

    virtual ~SpeechEngine() = default;
    // The installed voices' descriptions, in the engine's order; a voice's
    // position here is its index for speak().
    virtual QStringList voiceDescriptions() = 0;
    // Speaks the text and returns when it has been heard. Rate -10 (slowest)
    // to 10 (fastest), 0 the voice's normal speed; volume 0 to 100.
    virtual void speak(int voiceIndex, int rate, int volume, const QString &text) = 0;
};

// The speech engine in force: espeak-ng, started on first use, unless a test
// installed another.
SpeechEngine &speechEngine();
// Installs a replacement (not owned); nullptr restores espeak-ng.
void setSpeechEngine(SpeechEngine *replacement);

// espeak-ng, playing through AudioOutput. The voice list is read afresh on
// every call, so voices installed while the program runs shift the indexes
// only as the engine itself lists them.
class EspeakSpeechEngine final : public SpeechEngine {
public:
    QStringList voiceDescriptions() override;
    void speak(int voiceIndex, int rate, int volume, const QString &text) override;

    // The samples speak() would play (mono), and their rate in *sampleRate.
    std::vector<int16_t> synthesize(int voiceIndex, int rate, int volume, const QString &text, int *sampleRate);

    // espeak-ng words per minute for a rate of -10 to 10: 80, 175 at 0, 390.
    static int wordsPerMinute(int rate);
};
