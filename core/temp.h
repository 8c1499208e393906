#pragma once
#include <QChar>
#include <QString>
#include <QStringList>
#include <QVariant>

class QWidget;

// Chinese capital numerals of a decimal amount text, with 元, 角, 分 and 整.
QString AmountInWords(const QString &amount);
QString DigitWord(QChar c);
QString PlaceWord(QChar c);
QString DecimalUnitWord(QChar c);

// Rounds half away from zero.
qint64 RoundHalfUp(double x);
// Rounds half away from zero at n decimal places of the value's decimal form.
double RoundToDecimals(int n, double x);

// A number written as text: up to 15 significant digits, no trailing zeros,
// no thousands separator, never "-0" (37.5, 38, 0).
QString GeneralDecimal(double value);
// A stored number as an edit shows it: the general decimal form; the empty
// text for Null.
QString StoredDecimal(const QVariant &stored);

// A number in a display format of zeros, "0" or "0.00": as many decimals as
// the format has zeros after its point, rounded half away from zero on the
// decimal value, never "-0.00". Any other format gives the general decimal form.
QString FormatFloat(const QString &format, double value);

// Lets "-", ".", the digits and backspace through; any other key becomes the null character.
void NumericKeyFilter(QChar &key);

// Lets only the keys NumericKeyFilter passes into the edit.
void filterNumericKeys(QWidget *edit);

// Pieces of the text between the separators; a trailing separator gives a last empty piece.
QStringList SplitText(const QString &text, QChar separator);

// Document numbers: the highest stored number of today plus one. Stored
// values whose sequence is not a whole number are passed over.
// Queue number of today's slips: "001", "002", ... at least three digits.
QString NextDailySlipNumber();
// Slip number: today as "YYYYmmdd" and a six-digit sequence.
QString NextDatedNumber();
// Receipt number: "HK" + yymmdd + "001" + a five-digit sequence.
QString NextReceiptNumber();
