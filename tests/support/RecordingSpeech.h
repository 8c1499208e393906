#pragma once
#include "platform/SpeechEngine.h"
#include "support/AudioEvents.h"

#include <QList>

#include <functional>

// Stands in for the speech engine while it lives (installs itself, restores
// the real one on destruction) and records every speak() call, also one that
// then throws, except while there is no sound output.
// Voices: "Chinese (Mandarin, latin as English)", "Chinese (Cantonese)" unless
// setVoices() says otherwise. speak() checks the index like the real engine
// and throws AppError for an index outside the list.
class RecordingSpeech final : public SpeechEngine {
public:
    struct Spoken {
        int voiceIndex;
        int rate;
        int volume;
        QString text;
    };

    // events: optional shared log (not owned) that also gets "speak:" + text.
    explicit RecordingSpeech(AudioEvents *events = nullptr);
    ~RecordingSpeech() override;

    void setVoices(const QStringList &descriptions) { m_voices = descriptions; }
    // voiceDescriptions() throws AppError, as when no engine is installed.
    void failVoiceList() { m_failVoiceList = true; }
    // The next speak() throws AppError.
    void failNextSpeak() { m_failNext = true; }
    // Every speak() throws AppError until told otherwise.
    void failAlways(bool fail = true) { m_failAlways = fail; }
    // Every speak() throws SoundOutputError, as without a sound server, until
    // told otherwise; nothing is recorded as spoken meanwhile.
    void failOutput(bool fail = true) { m_failOutput = fail; }

    // Runs with each text while it is "being spoken", after it was recorded;
    // what it throws ends that speak().
    void setDuringSpeech(std::function<void(const QString &)> hook) { m_duringSpeech = std::move(hook); }

    const QList<Spoken> &spoken() const { return m_spoken; }
    QStringList texts() const;
    void clear() { m_spoken.clear(); }

    QStringList voiceDescriptions() override;
    void speak(int voiceIndex, int rate, int volume, const QString &text) override;

private:
    AudioEvents *m_events;
    std::function<void(const QString &)> m_duringSpeech;
    QStringList m_voices;
    QList<Spoken> m_spoken;
    bool m_failVoiceList = false;
    bool m_failNext = false;
    bool m_failAlways = false;
    bool m_failOutput = false;
};
