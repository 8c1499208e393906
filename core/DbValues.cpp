/*
 * Converts days and time stamps to and from their stored text forms, and turns a null text into an
 * empty one before it is bound.
 */
#include "core/DbValues.h"

namespace DbValues {

QString day(const QDate &date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }

QString stamp(const QDateTime &moment) { return moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

// Only the first ten characters are parsed, so a stored time stamp also yields its day; any other
// text gives an invalid QDate.
QDate toDay(const QString &stored) { return QDate::fromString(stored.left(10), QStringLiteral("yyyy-MM-dd")); }

QDateTime toStamp(const QString &stored)
{
    return QDateTime::fromString(stored, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString text(const QString &value) { return value.isNull() ? QStringLiteral("") : value; }

} // namespace DbValues
