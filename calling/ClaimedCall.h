#pragma once
#include "calling/CallRecords.h"
#include "platform/HeldFile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <optional>
#include <vector>

// A call spoken at this computer takes its person before the speech: the
// waiting row is removed and the call logged together, so another program
// that calls meanwhile finds the person gone. Until the call is settled
// (heard, or given back) a record of it lies in the program folder, so that
// a program that ends during the speech (a crash, a power cut) loses nobody:
// the next start of either program gives the person back.
class ClaimedCall {
public:
    // Run inside the caller's write transaction: removes the person's
    // waiting row, logs the call and writes the record, on disk before the
    // transaction commits. Nothing when the row no longer waits; throws
    // when the record cannot be written, which undoes the claim.
    static std::optional<ClaimedCall> take(const CallRecords::WaitingPerson &person);
    // The claims whose program ended before it settled them, held by this
    // process from now on.
    static std::vector<ClaimedCall> leftBehind();

    const QString &name() const { return m_name; }

    // Run inside a write transaction: the waiting row comes back as it was,
    // under its own id, so it keeps its place; the log row goes. Either is
    // left alone when it is already as it was before the claim, so a give-back
    // that runs again changes nothing.
    void giveBack() const;
    // The call was heard, or given back and committed: its record goes.
    // Throws AppError when the record cannot be removed.
    void settle();

private:
    struct StoredRow {
        QStringList columns;
        QVariantList values;
    };

    // Every column of the row with that id, as stored; no columns when there is none.
    static StoredRow storedRow(const QString &table, const QVariant &iid);
    QByteArray recordBytes() const;
    static std::optional<ClaimedCall> fromRecord(const QByteArray &bytes);

    QString m_name;
    StoredRow m_waiting;
    StoredRow m_log;
    HeldFile m_record;
};
