/*
 * Produces the next document numbers: today's slip number, a number prefixed with today's date,
 * and a receipt number. Each one reads the existing numbers through the shared query DemoDM->qlsh
 * as column expr1000. It takes the largest digit-only tail after the prefix and adds one, padded
 * with zeros to a fixed width.
 */
#include "core/DataMod.h"
#include "core/temp.h"
#include "platform/Clock.h"

#include <optional>

namespace {

// Whole number of a digits-only text; none for anything else.
std::optional<qint64> sequenceValue(const QString &text)
{
    // More than 18 digits could overflow qint64, so such a text counts as having no sequence;
    // "0042" gives 42, while "12a" gives none.
    if (text.isEmpty() || text.size() > 18)
        return std::nullopt;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    return text.toLongLong();
}

// The largest sequence among the values of the query's first column, read
// from position `from` on; none when no value has a numeric sequence.
std::optional<qint64> largestSequence(Query *q, qsizetype from)
{
    std::optional<qint64> largest;
    for (q->first(); !q->eof(); q->next()) {
        // A stored number whose tail after the prefix has any non-digit is skipped, so it never
        // becomes the largest.
        const auto value = sequenceValue(q->fieldText(QStringLiteral("expr1000")).mid(from));
        if (value && (!largest || *value > *largest))
            largest = value;
    }
    return largest;
}

QString padded(qint64 value, int width) { return QString::number(value).rightJustified(width, QLatin1Char('0')); }

Query *numberingQuery(const QString &sql, const QString &param, const QVariant &value)
{
    // Reuses the one shared query, so it is closed first and any earlier result on it is lost; a
    // caller must finish reading before it asks for another number.
    Query *q = DemoDM->qlsh;
    q->close();
    q->setSql(sql);
    q->setParam(param, value);
    q->open();
    return q;
}

} // namespace

QString NextDailySlipNumber()
{
    Query *q = numberingQuery(QStringLiteral("select sgdh as expr1000 from x_djhzb where drq= :drq "),
                              QStringLiteral("drq"), Clock::today());
    const auto largest = largestSequence(q, 0);
    q->close();
    // With 7 as the largest, this returns "008"; past 999 the number grows wider, because
    // rightJustified does not cut it.
    return largest ? padded(*largest + 1, 3) : QStringLiteral("001");
}

QString NextDatedNumber()
{
    const QString prefix = Clock::today().toString(QStringLiteral("yyyyMMdd"));
    Query *q = numberingQuery(QStringLiteral("select djh as expr1000 from x_djmxb where djh like :djh  "),
                              QStringLiteral("djh"), prefix + QLatin1Char('%'));
    const auto largest = largestSequence(q, prefix.size());
    // With today's yyyyMMdd prefix, a largest tail of 123 gives prefix + "000124"; when no number
    // has a digit-only tail, the sequence starts at "000001".
    return prefix + (largest ? padded(*largest + 1, 6) : QStringLiteral("000001"));
}

QString NextReceiptNumber()
{
    // The prefix already ends in "001", so the sequence that is compared and incremented is only
    // the five digits after it.
    const QString prefix = QStringLiteral("HK") + Clock::today().toString(QStringLiteral("yyMMdd")) +
                           QStringLiteral("001");
    Query *q = numberingQuery(QStringLiteral("select zddh as expr1000 from x_hkb where zddh like :zddh"),
                              QStringLiteral("zddh"), prefix + QLatin1Char('%'));
    const auto largest = largestSequence(q, prefix.size());
    return prefix + (largest ? padded(*largest + 1, 5) : QStringLiteral("00001"));
}
