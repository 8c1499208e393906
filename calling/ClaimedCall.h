#pragma once
#include "calling/CallRecords.h"
#include "platform/HeldFile.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

class QDataStream;

// A call spoken at this computer takes its person before the speech: the
// waiting row is removed and the call logged together, so another program
// that calls meanwhile finds the person gone. Until the call is settled
// (heard, or given back) a record of it lies in the program folder, so that
// a program that ends during the speech (a crash, a power cut) loses nobody:
// the next start of either program gives the person back.
//
// A record holds the two rows' values only; the statements that give them
// back are fixed here, so a record found in the folder is data, never SQL.
class ClaimedCall {
public:
    // The records a program left behind, taken over by this process.
    struct LeftBehind {
        std::vector<ClaimedCall> claims;
        // Records that did not fit (not written by this program, damaged,
        // unreadable): put aside under another name, nobody given back.
        int setAside = 0;
        // Settled or set-aside records that could not be removed or renamed
        // now; held so that this process does not take them up again.
        std::vector<HeldFile> held;
    };

    // Run inside the caller's write transaction: removes the person's
    // waiting row, logs the call and writes the record, on disk before the
    // transaction commits. Nothing when the row no longer waits; throws
    // when the record cannot be written, which undoes the claim.
    static std::optional<ClaimedCall> take(const CallRecords::WaitingPerson &person);
    static LeftBehind leftBehind();

    const QString &name() const { return m_waiting.xm; }

    // Run inside a write transaction: the person comes back to the waiting
    // list as registered, under their own id while nobody else has it,
    // else under a new one; the log row goes while it is still this call's.
    // A give-back that runs again changes nothing.
    void giveBack() const;
    // The call was heard, or given back and committed: the record is
    // emptied, so that it never gives back again, and then removed.
    // Throws AppError only when it could be neither.
    void settle();

    // What the user is told when a record cannot be written, and when
    // records were set aside.
    static QString unwritableText();
    static QString setAsideText();

private:
    struct WaitingRow {
        qint64 iid = 0;
        QString xm, drq, sj, zt;
    };
    struct LogRow {
        qint64 iid = 0;
        QString pdhm, sj, drq;
    };

    QByteArray recordBytes() const;
    static std::optional<ClaimedCall> fromRecord(const QByteArray &bytes);
    static std::optional<ClaimedCall> fromColumnsRecord(QDataStream &in);
    bool fits() const;
    bool personWaits(bool underOwnId) const;
    void insertPerson(bool withOwnId) const;

    WaitingRow m_waiting;
    std::optional<LogRow> m_log;
    HeldFile m_record;
};
