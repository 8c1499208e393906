#include "StressProbe.h"

#include "core/DataMod.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sqlite3.h>
#include <unordered_map>
#include <vector>

namespace StressProbe {
namespace {

struct LoggedError {
    int code;
    QString text;
};

QMutex guard;
std::vector<LoggedError> errors;
int retriedBusyTries = 0;
int notices = 0;
std::vector<qint64> statementNs;
std::unordered_map<void *, sqlite3_int64> startedNs;

sqlite3_int64 steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool isNotice(int code)
{
    const int primary = code & 0xff;
    return primary == SQLITE_NOTICE || primary == SQLITE_WARNING;
}

bool isLockError(const LoggedError &error)
{
    const int primary = error.code & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED || error.text.contains(QLatin1String("is locked"));
}

// A give-back tries the lock only briefly and tries again on a timer, so a
// busy answer to that short try is expected; any other error, and a busy one
// anywhere else, is a failure.
void keepError(const LoggedError &error)
{
    if ((error.code & 0xff) == SQLITE_BUSY && ShortBusyWait::active())
        ++retriedBusyTries;
    else
        errors.push_back(error);
}

void onSqliteLog(void *, int code, const char *message)
{
    const QMutexLocker lock(&guard);
    if (isNotice(code))
        ++notices;
    else
        keepError({code, QString::fromUtf8(message)});
}

// SQLite's own profile time counts whole milliseconds, so statements are
// timed here from their first step to their end.
int onTrace(unsigned type, void *, void *statement, void *)
{
    const QMutexLocker lock(&guard);
    if (type == SQLITE_TRACE_STMT) {
        startedNs.try_emplace(statement, steadyNs());
    } else if (type == SQLITE_TRACE_PROFILE) {
        // SQLite's log never hears of a statement that gave up on a lock: it
        // returns busy and stays mid-run. The data module reads every select
        // to its end, so only such a statement ends here unfinished.
        auto *stmt = static_cast<sqlite3_stmt *>(statement);
        if (sqlite3_stmt_busy(stmt))
            keepError({SQLITE_BUSY, QStringLiteral("stopped while busy: ") + QString::fromUtf8(sqlite3_sql(stmt))});
        const auto started = startedNs.find(statement);
        if (started != startedNs.end()) {
            statementNs.push_back(steadyNs() - started->second);
            startedNs.erase(started);
        }
    }
    return 0;
}

} // namespace

bool listenToSqliteLog() { return sqlite3_config(SQLITE_CONFIG_LOG, onSqliteLog, nullptr) == SQLITE_OK; }

bool timeStatements()
{
    const QVariant handle =
        QSqlDatabase::database(TDemoDM::connectionName(), false).driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return false;
    sqlite3 *db = *static_cast<sqlite3 *const *>(handle.constData());
    return db && sqlite3_trace_v2(db, SQLITE_TRACE_STMT | SQLITE_TRACE_PROFILE, onTrace, nullptr) == SQLITE_OK;
}

QJsonObject summary()
{
    const QMutexLocker lock(&guard);
    QJsonArray logged;
    int lockErrors = 0;
    for (const LoggedError &error : errors) {
        logged.append(QJsonObject{{"code", error.code}, {"text", error.text}});
        lockErrors += isLockError(error) ? 1 : 0;
    }
    return QJsonObject{{"sqliteErrors", logged},       {"lockErrors", lockErrors},
                       {"retriedBusyTries", retriedBusyTries},
                       {"notices", notices},           {"statements", qint64(statementNs.size())},
                       {"statementMaxMs", percentileMs(statementNs, 1.0)},
                       {"statementMedianMs", percentileMs(statementNs, 0.5)},
                       {"statementP99Ms", percentileMs(statementNs, 0.99)}};
}

double percentileMs(std::vector<qint64> durationsNs, double fraction)
{
    if (durationsNs.empty())
        return 0.0;
    std::sort(durationsNs.begin(), durationsNs.end());
    return double(durationsNs[size_t(fraction * double(durationsNs.size() - 1))]) / 1e6;
}

void report(const QJsonObject &line)
{
    const QByteArray text = QJsonDocument(line).toJson(QJsonDocument::Compact);
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace StressProbe
