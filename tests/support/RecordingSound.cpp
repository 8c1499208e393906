/*
 * Installs itself as the sound player for its lifetime and records each played path, succeeding
 * unless told to fail.
 */
#include "support/RecordingSound.h"

RecordingSound::RecordingSound(AudioEvents *events) : m_events(events) { setSoundPlayer(this); }

RecordingSound::~RecordingSound() { setSoundPlayer(nullptr); }

bool RecordingSound::playFile(const QString &path)
{
    m_played << path;
    if (m_events)
        m_events->add(QStringLiteral("sound:") + path);
    return !m_fail;
}
