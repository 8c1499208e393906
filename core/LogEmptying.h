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
    // module finishes it when it disconnects.
    static LogEmptying &of(TDemoDM &dataModule);

    // Empties the log of democnn now when nobody is in the way (waiting a
    // moment for the other program), else keeps trying. Never throws: the
    // deletion it follows has happened whatever this finds.
    void request();
    bool pending() const { return m_retry.isActive(); }
    // Before democnn closes: waits for the other program's reads as long as
    // they take, up to a minute, so that the deleted rows are gone when the
    // program has closed.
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

    QTimer m_retry;
};
