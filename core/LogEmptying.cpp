#include "core/LogEmptying.h"

#include "core/DataMod.h"
#include "core/SqliteStatement.h"

#include <QDeadlineTimer>
#include <QThread>

namespace {
// Longer than the other program's reads and writes mostly take, short for a window to wait.
constexpr int FirstWaitMs = 200;
// Often enough that the rows are gone a moment after the other program's read.
constexpr int RetryMs = 250;
constexpr int LongestCloseWaitMs = 60000;
// Between attempts at close: another connection's checkpoint is not waited for by the engine.
constexpr int CloseRetryPauseMs = 20;
} // namespace

LogEmptying &LogEmptying::of(TDemoDM &dataModule)
{
    auto *emptying = dataModule.findChild<LogEmptying *>(QString(), Qt::FindDirectChildrenOnly);
    return emptying ? *emptying : *new LogEmptying(dataModule);
}

LogEmptying::LogEmptying(TDemoDM &dataModule) : QObject(&dataModule)
{
    m_retry.setInterval(RetryMs);
    connect(&m_retry, &QTimer::timeout, this, [this] {
        const Attempt result = attempt(0);
        if (result == Attempt::Emptied || result == Attempt::Closed)
            m_retry.stop();
    });
}

void LogEmptying::request()
{
    if (attempt(FirstWaitMs) == Attempt::Emptied)
        m_retry.stop();
    else
        m_retry.start();
}

void LogEmptying::finish()
{
    if (!pending())
        return;
    m_retry.stop();
    const QDeadlineTimer deadline(LongestCloseWaitMs);
    while (attempt(TDemoDM::busyTimeoutMs()) == Attempt::Busy && !deadline.hasExpired())
        QThread::msleep(CloseRetryPauseMs);
}

LogEmptying::Attempt LogEmptying::attempt(int waitMs)
{
    if (!DemoDM || !DemoDM->isConnected())
        return Attempt::Closed;
    if (transactionOpen() || statementReading())
        return Attempt::InOwnUse;
    try {
        return emptyWriteAheadLog(TDemoDM::connectionName(), waitMs) ? Attempt::Emptied : Attempt::Busy;
    } catch (const DbError &) {
        return Attempt::Busy;
    }
}
