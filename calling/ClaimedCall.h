#pragma once
#include "calling/CallRecords.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <optional>

// A call spoken at this computer takes its person before the speech: the
// waiting row is removed and the call logged together, so another program
// that calls meanwhile finds the person gone. A speech that fails gives
// both back.
class ClaimedCall {
public:
    // Run inside the caller's write transaction: removes the person's
    // waiting row and logs the call. Nothing when the row no longer waits.
    static std::optional<ClaimedCall> take(const CallRecords::WaitingPerson &person);

    const QString &name() const { return m_name; }

    // Run inside a write transaction: the waiting row comes back as it was,
    // under its own id, so it keeps its place; the log row goes.
    void giveBack() const;

private:
    QString m_name;
    QStringList m_columns;
    QVariantList m_values;
    QVariant m_logId;
};
