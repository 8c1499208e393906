#include "core/DatabaseErrorText.h"

#include <QSqlError>

bool heldByAnotherProgram(const QSqlError &error)
{
    constexpr int SqliteBusy = 5;
    constexpr int SqliteLocked = 6;
    // Extended codes keep the primary code in their low byte.
    const int code = error.nativeErrorCode().toInt() & 0xff;
    return code == SqliteBusy || code == SqliteLocked;
}

QString databaseErrorText(const QSqlError &error)
{
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    if (!heldByAnotherProgram(error))
        return text;
    return BusyText + QLatin1Char('\n') + text;
}
