/*
 * Keeps two format strings that stay empty until apply sets them. Before apply, every formatter
 * and parser follows the system locale; after it, the fixed formats. Parsing tries the strict
 * format first, then a copy with single-letter day and month.
 */
#include "platform/DateFormats.h"

#include "platform/Errors.h"

#include <QLocale>

namespace {
QString dateFormat;
QString timeFormatText;
} // namespace

namespace DateFormats {

void apply()
{
    dateFormat = QStringLiteral("yyyy-MM-dd");
    timeFormatText = QStringLiteral("H:mm:ss");
}

QString shortDateFormat()
{
    return dateFormat.isEmpty() ? QLocale::system().dateFormat(QLocale::ShortFormat) : dateFormat;
}

QString timeFormat()
{
    return timeFormatText.isEmpty() ? QLocale::system().timeFormat(QLocale::LongFormat) : timeFormatText;
}

QString formatDate(const QDate &date) { return date.toString(shortDateFormat()); }

QDate parseDate(const QString &text)
{
    // Surrounding spaces are dropped before either attempt.
    const QString trimmed = text.trimmed();
    QDate date = QDate::fromString(trimmed, shortDateFormat());
    if (!date.isValid()) {
        // Accept days and months typed without their leading zero.
        QString lenient = shortDateFormat();
        // yyyy-MM-dd becomes yyyy-M-d, so a month or day typed as 3 is read like 03.
        lenient.replace(QLatin1String("MM"), QLatin1String("M")).replace(QLatin1String("dd"), QLatin1String("d"));
        date = QDate::fromString(trimmed, lenient);
    }
    return date;
}

QDate toDate(const QString &text)
{
    const QDate day = parseDate(text);
    // The message quotes the text as given, untrimmed.
    if (!day.isValid())
        throw AppError(QStringLiteral("'%1' is not a valid date").arg(text));
    return day;
}

QString formatTime(const QTime &time) { return time.toString(timeFormat()); }

QString formatDateTime(const QDateTime &moment)
{
    return formatDate(moment.date()) + QLatin1Char(' ') + formatTime(moment.time());
}

} // namespace DateFormats
