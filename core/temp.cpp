/*
 * Turns amount texts into Chinese capital numerals and rounds doubles half away from zero on their
 * 15-significant-digit decimal form, with number formatting and a number-key filter beside them.
 * AmountInWords reads the integer digits by place index and then the decimal digits, and
 * RoundHalfUp, RoundToDecimals and FormatFloat all round through roundedUnits.
 */
#include "core/temp.h"

#include "core/KeyCharFilter.h"

#include <QRegularExpression>

#include <cmath>

QString DigitWord(QChar c)
{
    static const char16_t *const words[] = {u"零", u"壹", u"贰", u"叁", u"肆", u"伍", u"陆", u"柒", u"捌", u"玖"};
    if (c < QLatin1Char('0') || c > QLatin1Char('9'))
        return QString();
    return QString::fromUtf16(words[c.unicode() - '0']);
}

// The character is a place index counted from the units: '0' is 元, '4' is 万, '8' is 亿 and '9' is
// the 拾 of 亿.
QString PlaceWord(QChar c)
{
    static const char16_t *const words[] = {u"元", u"拾", u"佰", u"仟", u"万", u"拾", u"佰", u"仟", u"亿", u"拾"};
    if (c < QLatin1Char('0') || c > QLatin1Char('9'))
        return QString();
    return QString::fromUtf16(words[c.unicode() - '0']);
}

QString DecimalUnitWord(QChar c)
{
    if (c == QLatin1Char('1'))
        return QStringLiteral("角");
    if (c == QLatin1Char('2'))
        return QStringLiteral("分");
    return QString();
}

namespace {

// Place words past the table's ten places repeat above 亿 (拾亿, 佰亿, 仟亿).
QString placeWordForIndex(qsizetype k)
{
    // Example: k = 10 recurses to 2, so the 佰亿 place gets 佰.
    if (k <= 9)
        return PlaceWord(QString::number(k).front());
    return placeWordForIndex(k - 8);
}

} // namespace

QString AmountInWords(const QString &amount)
{
    QString text = amount;
    QString result;
    if (text.startsWith(QLatin1Char('-'))) {
        result = QStringLiteral("负");
        text.remove(0, 1);
    }
    bool zeroPending = false;
    // An empty text, or a lone minus, adds no digits, so the result is only 整 after any 负.
    if (!text.isEmpty()) {
        const qsizetype dot = text.indexOf(QLatin1Char('.'));
        const QString integerPart = dot < 0 ? text : text.left(dot);
        const QString decimalPart = dot < 0 ? QString() : text.mid(dot + 1);
        const qsizetype n = integerPart.size();
        for (qsizetype i = 0; i < n; ++i) {
            const QChar c = integerPart.at(i);
            const qsizetype k = n - 1 - i;
            // A zero writes no numeral but makes 零 due before the next nonzero digit, and the
            // group words still follow at places 4, 8 and 0, so "100000" gives 壹拾万元.
            if (c == QLatin1Char('0')) {
                zeroPending = true;
                // "100000000" thus reads 壹亿, not 壹亿万.
                if (k == 4 && !result.endsWith(QStringLiteral("亿")))
                    result += QStringLiteral("万");
                if (k == 8)
                    result += QStringLiteral("亿");
                if (k == 0)
                    result += QStringLiteral("元");
            } else {
                if (zeroPending)
                    result += QStringLiteral("零");
                result += DigitWord(c) + placeWordForIndex(k);
                zeroPending = false;
            }
        }
        for (qsizetype p = 1; p <= decimalPart.size(); ++p) {
            const QChar c = decimalPart.at(p - 1);
            if (c == QLatin1Char('0')) {
                zeroPending = true;
            } else {
                // A first decimal digit never gets 零: "10.5" reads 壹拾元伍角 while "1.05" reads 壹元零伍分.
                if (zeroPending && p != 1)
                    result += QStringLiteral("零");
                result += DigitWord(c) + DecimalUnitWord(QString::number(p).front());
                zeroPending = false;
            }
        }
    }
    // Only amounts that reach the 分 place go without 整.
    if (result.contains(QStringLiteral("分")))
        return result;
    return result + QStringLiteral("整");
}

namespace {

// |x| rounded half away from zero at n decimal places, as an integer count of
// 10^-n units, taken from the value's 15 significant decimal digits so that
// 1.005 counts as the 1.005 it was typed as.
double roundedUnits(double x, int n)
{
    const double magnitude = std::fabs(x);
    if (magnitude == 0.0)
        return 0.0;
    // d.dddddddddddddde±XX
    const QString form = QString::number(magnitude, 'e', 14);
    const qsizetype e = form.indexOf(QLatin1Char('e'));
    const QString digits = form.left(1) + form.mid(2, e - 2);
    const int exponent = form.mid(e + 1).toInt();
    // keep counts the digits at or above the 10^-n place. Example: 1.005 with n = 2 formats as
    // 1.00500000000000e+00, so keep = 3, units = 100, and the next digit 5 makes 101.
    const int keep = exponent + 1 + n;
    if (keep >= digits.size())
        return std::round(magnitude * std::pow(10.0, n));
    // The first digit lies below the next place down, so the value is under half a unit.
    if (keep < 0)
        return 0.0;
    // With keep = 0 only the first digit decides: 0.6 at n = 0 gives one unit.
    double units = keep == 0 ? 0.0 : digits.left(keep).toDouble();
    if (digits.at(keep) >= QLatin1Char('5'))
        units += 1.0;
    return units;
}

} // namespace

qint64 RoundHalfUp(double x)
{
    // NaN and infinity give 0; magnitudes from 9e18 up, near the qint64 limit, are only truncated.
    if (!std::isfinite(x) || std::fabs(x) >= 9.0e18)
        return static_cast<qint64>(std::trunc(std::isfinite(x) ? x : 0.0));
    const qint64 units = static_cast<qint64>(roundedUnits(x, 0));
    return x < 0 ? -units : units;
}

double RoundToDecimals(int n, double x)
{
    if (!std::isfinite(x))
        return x;
    if (n < 0)
        n = 0;
    const double units = roundedUnits(x, n);
    const double value = units / std::pow(10.0, n);
    return x < 0 ? -value : value;
}

QString GeneralDecimal(double value)
{
    // This is also true for -0.0, so "-0" is never written.
    if (value == 0.0)
        return QStringLiteral("0");
    return QString::number(value, 'g', 15);
}

QString StoredDecimal(const QVariant &stored)
{
    return stored.isNull() ? QString() : GeneralDecimal(stored.toDouble());
}

void NumericKeyFilter(QChar &key)
{
    const bool passes = key == QLatin1Char('-') || key == QLatin1Char('.') || key.unicode() == 8 ||
                        (key >= QLatin1Char('0') && key <= QLatin1Char('9'));
    if (!passes)
        key = QChar(0);
}

void filterNumericKeys(QWidget *edit)
{
    new KeyCharFilter(
        [](QChar c) {
            // NumericKeyFilter nulls the lambda's copy of the key, and a null result drops the
            // key.
            NumericKeyFilter(c);
            return !c.isNull();
        },
        KeyCharFilter::OnDrop::Silent, edit);
}

QStringList SplitText(const QString &text, QChar separator)
{
    // An empty text gives one empty piece.
    return text.split(separator);
}

QString FormatFloat(const QString &format, double value)
{
    static const QRegularExpression zerosFormat(QStringLiteral("^0(\\.(0+))?$"));
    const QRegularExpressionMatch match = zerosFormat.match(format);
    if (!match.hasMatch() || !std::isfinite(value))
        return GeneralDecimal(value);
    const int decimals = int(match.capturedLength(2));
    // Example: -0.004 at "0.00" rounds to -0.0, which the next step turns into "0.00".
    double rounded = RoundToDecimals(decimals, value);
    if (rounded == 0.0)
        rounded = 0.0; // drops the sign of a negative zero
    return QString::number(rounded, 'f', decimals);
}
