/*
 * Fakes the speech engine for its lifetime: it reports a voice list that can be replaced, and each
 * speak() call is recorded and logged before the voice index and the requested failures are
 * checked.
 */
#include "support/RecordingSpeech.h"

#include "platform/AudioOutput.h"
#include "platform/Errors.h"

#include <utility>

RecordingSpeech::RecordingSpeech(AudioEvents *events)
    : m_events(events),
      m_voices{QStringLiteral("Chinese (Mandarin, latin as English)"), QStringLiteral("Chinese (Cantonese)")}
{
    setSpeechEngine(this);
}

RecordingSpeech::~RecordingSpeech() { setSpeechEngine(nullptr); }

QStringList RecordingSpeech::texts() const
{
    QStringList all;
    for (const Spoken &s : m_spoken)
        all << s.text;
    return all;
}

QStringList RecordingSpeech::voiceDescriptions()
{
    if (m_failVoiceList)
        throw AppError(QStringLiteral("recorded speech: no voices"));
    return m_voices;
}

void RecordingSpeech::speak(int voiceIndex, int rate, int volume, const QString &text)
{
    if (m_failOutput)
        throw SoundOutputError(QStringLiteral("recorded speech: no sound server"));
    // The call is recorded before any later check, so a call that then throws for a bad index or a
    // requested failure still shows in spoken() and in the events log.
    m_spoken.append({voiceIndex, rate, volume, text});
    if (m_events)
        m_events->add(QStringLiteral("speak:") + text);
    if (m_duringSpeech)
        m_duringSpeech(text);
    // Valid indexes run from 0 to voice count − 1; with the two default voices, index 2 or −1
    // throws after being recorded.
    if (voiceIndex < 0 || voiceIndex >= m_voices.size())
        throw AppError(QStringLiteral("所选的语音库不存在"));
    // std::exchange reads and clears the one-shot flag together, so only the next speak() fails,
    // while failAlways keeps failing until reset.
    if (m_failAlways || std::exchange(m_failNext, false))
        throw AppError(QStringLiteral("recorded speech: speaking failed"));
}
