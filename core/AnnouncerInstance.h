#pragma once
#include <QLockFile>
#include <QString>

// One announcer per program folder: two would speak every queued call twice.
// The first to start holds the folder's lock for its whole run and takes the
// message "0x1401" on the folder's local server; a later one hands that
// message to it and ends before it touches the settings or the database.
class AnnouncerInstance {
public:
    AnnouncerInstance();

    // True when no other announcer runs on this program folder; this one is
    // then the folder's announcer until the object goes.
    bool claimFolder();

    // Sends "0x1401" to the announcer running on this program folder; true
    // once that one has taken it.
    static bool notifyRunning(int timeoutMs = 10000);

    // The name of the folder's local server, the same for every way of
    // writing the folder's path.
    static QString serverName();

    static constexpr const char *RunningMessage = "0x1401";

private:
    QLockFile m_lock;
};
