/*
 * Turns stored date and datetime column values into shown text. QDate and QDateTime values are
 * formatted directly, while strings of exactly 10 or 19 characters are parsed by hand as a day and
 * an optional time. Any text that does not fit these checks is shown unchanged. holdsDates decides
 * from a column's declared type whether it is treated as a date column.
 */
#include "core/DateColumns.h"

#include "core/Query.h"
#include "platform/DateFormats.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <optional>

namespace {

// Reads the digits of a stored day and time by hand: parsing through
// QDateTime looks up the time zone for every value, which a full sheet
// cannot afford.
bool digitsAt(const QString &text, qsizetype from, qsizetype count, int &number)
{
    number = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return false;
        number = number * 10 + (c - u'0');
    }
    return true;
}

std::optional<QDate> storedDay(const QString &text)
{
    int year = 0, month = 0, day = 0;
    // Positions 4 and 7 must be dashes and positions 0-3, 5-6 and 8-9 digits; a size under 10 is
    // refused before any at() call.
    if (text.size() < 10 || text.at(4) != QLatin1Char('-') || text.at(7) != QLatin1Char('-') ||
        !digitsAt(text, 0, 4, year) || !digitsAt(text, 5, 2, month) || !digitsAt(text, 8, 2, day))
        return std::nullopt;
    const QDate date(year, month, day);
    // Digits that make no real day, such as month 13, give nullopt, so the raw text is shown.
    return date.isValid() ? std::optional(date) : std::nullopt;
}

std::optional<QTime> storedTime(const QString &text, qsizetype from)
{
    int hour = 0, minute = 0, second = 0;
    // Only called for 19-character text at from 11, so positions 10 to 18 all exist: a space at 10
    // and colons at 13 and 16.
    if (text.at(from - 1) != QLatin1Char(' ') || text.at(from + 2) != QLatin1Char(':') ||
        text.at(from + 5) != QLatin1Char(':') || !digitsAt(text, from, 2, hour) ||
        !digitsAt(text, from + 3, 2, minute) || !digitsAt(text, from + 6, 2, second))
        return std::nullopt;
    const QTime time(hour, minute, second);
    return time.isValid() ? std::optional(time) : std::nullopt;
}

QString dayAndTime(const QDate &date, const QTime &time)
{
    // Midnight counts as no time, so a stored 00:00:00 shows as the day alone.
    if (time == QTime(0, 0))
        return DateFormats::formatDate(date);
    return DateFormats::formatDate(date) + QLatin1Char(' ') + DateFormats::formatTime(time);
}

} // namespace

namespace DateColumns {

bool holdsDates(const QString &declaredType)
{
    for (const char *dated : {"date", "datetime", "timestamp"})
        if (declaredType.compare(QLatin1String(dated), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool holdsDates(const Query &query, const QString &fieldName) { return holdsDates(query.declaredType(fieldName)); }

QString shownText(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDate)
        return DateFormats::formatDate(value.toDate());
    if (value.typeId() == QMetaType::QDateTime)
        return dayAndTime(value.toDateTime().date(), value.toDateTime().time());
    const QString text = value.toString();
    if (text.size() != 10 && text.size() != 19)
        return text;
    const std::optional<QDate> day = storedDay(text);
    if (!day)
        return text;
    if (text.size() == 10)
        return DateFormats::formatDate(*day);
    const std::optional<QTime> time = storedTime(text, 11);
    return time ? dayAndTime(*day, *time) : text;
}

} // namespace DateColumns
