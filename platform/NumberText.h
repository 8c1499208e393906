#pragma once
#include <QString>

// Numbers typed into edits or kept in settings, read the one way every
// screen reads them.
namespace NumberText {
// The largest amount, price or quantity taken, either sign.
inline constexpr double Largest = 999999999.99;

// A decimal number within ±Largest; blanks around it are allowed. Throws
// AppError "'<text>' 不是有效的数值" for anything that is no number in
// ASCII digits ("nan", "inf", full-width digits and the empty text
// included), and a range error naming the text for a number beyond
// ±Largest. Messages quote at most the text's first 30 characters.
double toFloat(const QString &text);
// A number worked out from typed ones (an amount, a discounted price):
// the same range error as toFloat, naming the value, when it lies beyond ±Largest.
double withinRange(double value);
// A decimal integer; blanks around it are allowed. Throws AppError
// "'<text>' is not a valid integer value" for anything else.
int toInteger(const QString &text);
}
