#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>

// The programs' own short date and time formats. Until apply() runs they
// follow the desktop's locale; afterwards "yyyy-MM-dd" and "H:mm:ss".
namespace DateFormats {
void apply();
QString shortDateFormat();
QString timeFormat();
QString formatDate(const QDate &date);
// Invalid date when the text is not a date in the short date format.
QDate parseDate(const QString &text);
// The day of a date edit's text; throws AppError "'<text>' is not a valid
// date" when the text is none.
QDate toDate(const QString &text);
QString formatTime(const QTime &time);
QString formatDateTime(const QDateTime &moment);
}
