#pragma once
#include <QString>
#include <QVariant>

#include <optional>

// The database steps every call shares, whether it speaks here or queues.
namespace CallRecords {

// "请" + name + the configured suffix.
QString callSentence(const QString &name);

// Records the called name or number in x_pdhmb, stamped with now and today.
void logCall(const QString &called);

// One person of the waiting list.
struct WaitingPerson {
    QVariant iid;
    QString name;
};

// The waiting row of that id while it still waits; another program may
// have called it meanwhile.
std::optional<WaitingPerson> stillWaiting(const QVariant &iid);
// The first person still waiting on that day, in the waiting list's order.
std::optional<WaitingPerson> firstWaiting(const QVariant &day);

// Removes one waiting row by its id. A row the other program has already
// removed is simply not found.
void deleteWaitingRow(const QVariant &iid);

} // namespace CallRecords
