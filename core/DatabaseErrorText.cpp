/*
 * Recognises busy or locked SQLite failures by their primary result code, and puts BusyText on a
 * line of its own before the database text only for those failures.
 */
#include "core/DatabaseErrorText.h"

#include <QSqlError>

namespace {

bool isBusyOrLocked(int sqliteCode)
{
    constexpr int SqliteBusy = 5;
    constexpr int SqliteLocked = 6;
    // Extended codes keep the primary code in their low byte.
    const int primary = sqliteCode & 0xff;
    return primary == SqliteBusy || primary == SqliteLocked;
}

} // namespace

bool heldByAnotherProgram(const QSqlError &error) { return isBusyOrLocked(error.nativeErrorCode().toInt()); }

QString databaseErrorText(int sqliteCode, const QString &databaseText)
{
    if (!isBusyOrLocked(sqliteCode))
        return databaseText;
    return BusyText + QLatin1Char('\n') + databaseText;
}

QString databaseErrorText(const QSqlError &error)
{
    // When the database gives no text of its own, the whole error text is used instead.
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    return databaseErrorText(error.nativeErrorCode().toInt(), text);
}
