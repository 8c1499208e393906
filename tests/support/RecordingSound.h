#pragma once
#include "platform/SoundPlayer.h"
#include "support/AudioEvents.h"

#include <QStringList>

// Stands in for the sound player while it lives (installs itself, restores
// the real one on destruction) and records the path of every file played.
// Like the real player it never throws; failAlways() makes playFile() report
// false, as when no sound device is there.
class RecordingSound final : public SoundPlayer {
public:
    // events: optional shared log (not owned) that also gets "sound:" + path.
    explicit RecordingSound(AudioEvents *events = nullptr);
    ~RecordingSound() override;

    void failAlways(bool fail = true) { m_fail = fail; }
    const QStringList &played() const { return m_played; }
    void clear() { m_played.clear(); }

    bool playFile(const QString &path) override;

private:
    AudioEvents *m_events;
    QStringList m_played;
    bool m_fail = false;
};
