#pragma once
#include <QStringList>

// One ordered log shared by RecordingSound and RecordingSpeech, so a test can
// check what was heard in which order: "sound:" + file path, "speak:" + text.
class AudioEvents {
public:
    void add(const QString &event) { m_events << event; }
    const QStringList &all() const { return m_events; }
    void clear() { m_events.clear(); }

private:
    QStringList m_events;
};
