#include "platform/NumberText.h"

#include "platform/Errors.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace NumberText {

namespace {

// A pasted 10,000-digit text must not make a 10,000-character message.
QString quoted(const QString &text)
{
    constexpr int Shown = 30;
    return QLatin1Char('\'') + (text.size() > Shown ? text.left(Shown) + QChar(0x2026) : text) + QLatin1Char('\'');
}

AppError beyondRange(const QString &text)
{
    return AppError(QStringLiteral("%1 超出允许的范围（-999999999.99 到 999999999.99）").arg(quoted(text)));
}

// Words such as "nan" and "inf", and digits of other forms (full-width
// "１２"), read as no number, like any other text that is none.
AppError notANumber(const QString &text)
{
    return AppError(QStringLiteral("%1 不是有效的数值").arg(quoted(text)));
}

bool hasDigit(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); });
}

} // namespace

double toFloat(const QString &text)
{
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const QString trimmed = text.trimmed();
    const double value = c.toDouble(trimmed, &ok);
    // Digits too large for a double read as infinite: a number, out of range.
    const bool overflow = std::isinf(value) && hasDigit(trimmed);
    if (!overflow && (!ok || !std::isfinite(value)))
        throw notANumber(text);
    if (overflow || std::abs(value) > Largest)
        throw beyondRange(text);
    return value;
}

double withinRange(double value)
{
    if (!std::isfinite(value) || std::abs(value) > Largest)
        throw beyondRange(QString::number(value, 'g', 15));
    return value;
}

int toInteger(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok)
        throw AppError(QStringLiteral("%1 is not a valid integer value").arg(quoted(text)));
    return value;
}

} // namespace NumberText
