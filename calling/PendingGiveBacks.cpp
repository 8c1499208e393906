#include "calling/PendingGiveBacks.h"

#include "core/DataMod.h"
#include "platform/Errors.h"

PendingGiveBacks::PendingGiveBacks(QObject *parent) : QObject(parent)
{
    m_retry.setSingleShot(true);
    m_retry.setInterval(RetryMs);
    connect(&m_retry, &QTimer::timeout, this, &PendingGiveBacks::tryAll);
    if (!DemoDM)
        return;
    connect(DemoDM, &TDemoDM::connected, this, [this] {
        takeOverLeftBehind();
        tryAll();
    });
    // Before a backup or restore replaces the file, the people go back
    // into the file they were taken from, when it can be written at once.
    connect(DemoDM, &TDemoDM::disconnecting, this, &PendingGiveBacks::tryAll);
}

void PendingGiveBacks::add(ClaimedCall claim)
{
    m_pending.push_back(std::move(claim));
    tryAll();
}

void PendingGiveBacks::takeOverLeftBehind()
{
    ClaimedCall::LeftBehind found;
    try {
        found = ClaimedCall::leftBehind();
    } catch (const std::exception &) {
        // The folder cannot be read now; the records stay for the next start.
        return;
    }
    for (ClaimedCall &claim : found.claims)
        m_pending.push_back(std::move(claim));
    for (HeldFile &record : found.held)
        m_held.push_back(std::move(record));
    if (found.setAside > 0)
        emit recordsSetAside();
}

bool PendingGiveBacks::giveBackFirst()
{
    try {
        const ShortBusyWait wait(TryWaitMs);
        inWriteTransaction([this] { m_pending.front().giveBack(); });
    } catch (const std::exception &) {
        return false;
    }
    try {
        m_pending.front().settle();
    } catch (const AppError &) {
        // The person is back; a record neither emptied nor removed is given
        // back again at the next start, which finds the person waiting.
    }
    m_pending.erase(m_pending.begin());
    return true;
}

void PendingGiveBacks::tryAll()
{
    if (m_pending.empty() || !DemoDM || !DemoDM->isConnected())
        return;
    // Never inside another action's transaction or read: that action's
    // rollback would take the give-back with it.
    const bool busyHere = transactionOpen() || statementReading();
    bool anyBack = false;
    while (!busyHere && !m_pending.empty() && giveBackFirst())
        anyBack = true;
    if (!m_pending.empty())
        m_retry.start();
    if (anyBack)
        emit givenBack();
}
