#pragma once
#include <QString>
#include <QVariant>

// The database steps every call shares, whether it speaks here or queues.
namespace CallRecords {

// "请" + name + the configured suffix.
QString callSentence(const QString &name);

// Records the called name or number in x_pdhmb, stamped with now and today.
void logCall(const QString &called);

// Removes one waiting row by its id. A row the other program has already
// removed is simply not found.
void deleteWaitingRow(const QVariant &iid);

} // namespace CallRecords
