#pragma once
#include <QObject>
#include <QTimer>

class TDemoDM;

// Rows deleted for good (a saved statement, a customer's purchases) live on
// in the write-ahead log, and while the other program reads an older
// snapshot also in the database file, whose pages that read still needs.
// Copying the log in and emptying it must wait for that read to end: this
// keeps trying on a timer, between the window's events, and at the latest
// before the connection closes.
class LogEmptying : public QObject {
    Q_OBJECT
public:
    // The one of the data module, made with it at first use; the data
    // module asks it at every connect and finishes it when it disconnects.
    static LogEmptying &of(TDemoDM &dataModule);

    // After this program deleted rows: empties the log of democnn now when
    // nobody is in the way (waiting a moment for the other program), else
    // keeps trying, and the close waits for it. Never throws: the deletion
    // it follows has happened whatever this finds.
    void request();
    // At connect: a program killed before it could empty the log left its
    // deleted rows there, and in the file the old pages. Tries once, briefly,
    // then on the timer; the close does not wait for it, the next connect
    // tries again.
    void requestAtConnect();
    bool pending() const { return m_retry.isActive(); }
    // Before democnn closes, when this program's deletion is still in the
    // log: waits for the other program's reads as long as they take, up to a
    // minute, saying why in a progress window once the wait is noticeable.
    // What is left after that minute goes at the next connect.
    void finish();

private:
    explicit LogEmptying(TDemoDM &dataModule);

    enum class Attempt {
        Emptied,
        // The other program reads or writes in the way.
        Busy,
        // This connection's own open read or write is in the way.
        InOwnUse,
        // No connection: its log is no longer ours to empty.
        Closed,
    };
    Attempt attempt(int waitMs);
    void tryNow(int waitMs);

    QTimer m_retry;
    // A deletion of this program waits in the log: the close waits for it.
    bool m_deletionPending = false;
};
