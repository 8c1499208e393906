#include "core/LogEmptying.h"

#include "core/DataMod.h"
#include "core/SqliteStatement.h"
#include "platform/ReportProgress.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>

#include <utility>

namespace {
// Longer than the other program's reads and writes mostly take, short for a window to wait.
constexpr int FirstWaitMs = 200;
// A start is not held up for what the timer can do a moment later.
constexpr int ConnectWaitMs = 50;
// Often enough that the rows are gone a moment after the other program's read.
constexpr int RetryMs = 250;
constexpr int LongestCloseWaitMs = 60000;
// While the close waits, each attempt holds the other program's writes back
// this long at most, and the pause between lets them in.
constexpr int CloseAttemptWaitMs = 50;
constexpr int CloseRetryPauseMs = 50;

QString closeWaitText() { return QStringLiteral("正在等待另一个程序读完数据，以便彻底删除已删除的对账数据……"); }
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
        if (result == Attempt::Emptied || result == Attempt::Closed) {
            m_retry.stop();
            m_deletionPending = false;
        }
    });
}

void LogEmptying::request()
{
    m_deletionPending = true;
    tryNow(FirstWaitMs);
}

void LogEmptying::requestAtConnect() { tryNow(ConnectWaitMs); }

void LogEmptying::tryNow(int waitMs)
{
    if (attempt(waitMs) == Attempt::Emptied) {
        m_retry.stop();
        m_deletionPending = false;
    } else {
        m_retry.start();
    }
}

void LogEmptying::finish()
{
    if (!pending())
        return;
    m_retry.stop();
    if (!std::exchange(m_deletionPending, false) || attempt(0) != Attempt::Busy)
        return;
    const QDeadlineTimer deadline(LongestCloseWaitMs);
    QElapsedTimer waited;
    waited.start();
    // The bar runs out with the minute.
    ReportProgress progress(QStringLiteral("提示"), [](int) { return closeWaitText(); }, LongestCloseWaitMs / 1000,
                            false);
    while (attempt(CloseAttemptWaitMs) == Attempt::Busy && !deadline.hasExpired()) {
        progress.waitStep(int(waited.elapsed() / 1000));
        QThread::msleep(CloseRetryPauseMs);
    }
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
