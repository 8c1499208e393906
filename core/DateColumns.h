#pragma once
#include <QString>
#include <QVariant>

class Query;

// Which columns hold days and time stamps, and how the lists show and export
// their values: in the programs' own date and time formats. Every other
// column, a text that looks like a date included, keeps its value as stored.
namespace DateColumns {
// A column declared "DATE", "DATETIME" or "TIMESTAMP".
bool holdsDates(const QString &declaredType);
bool holdsDates(const Query &query, const QString &fieldName);
// A date column's value as a list shows it: the short date, followed by the
// time unless it is midnight. A value that is no stored day "YYYY-MM-DD" or
// time stamp "YYYY-MM-DD HH:MM:SS" keeps its text.
QString shownText(const QVariant &value);
}
