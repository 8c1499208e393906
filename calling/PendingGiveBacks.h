#pragma once
#include "calling/ClaimedCall.h"

#include <QObject>
#include <QTimer>

#include <vector>

// People to put back onto the waiting list: claimed calls whose speech
// failed, and the claims a program left behind when it ended during a
// speech (taken over each time the database is connected). The other
// program may hold the file just then: a give-back waits only a moment for
// it and is tried again on a timer until it is written, so the window never
// waits for that program and nobody is dropped.
class PendingGiveBacks : public QObject {
    Q_OBJECT
public:
    explicit PendingGiveBacks(QObject *parent);

    // Gives the person back now, or as soon as the file can be written.
    void add(ClaimedCall claim);
    bool isEmpty() const { return m_pending.empty(); }

    // How long one try waits for the other program, and the pause between tries.
    static constexpr int TryWaitMs = 200;
    static constexpr int RetryMs = 500;

signals:
    // Someone is back on the waiting list.
    void givenBack();
    // Records left behind did not fit and were set aside, once for each
    // connect that found some.
    void recordsSetAside();

private:
    void takeOverLeftBehind();
    // False, with the person still pending, when the file cannot be written now.
    bool giveBackFirst();
    // Gives back what it can, in order, until the file cannot be written.
    void tryAll();

    std::vector<ClaimedCall> m_pending;
    // Left behind, done with, and not removable now.
    std::vector<HeldFile> m_held;
    QTimer m_retry;
};
