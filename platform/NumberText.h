#pragma once
#include <QString>

// Numbers typed into edits or kept in settings, read the one way every
// screen reads them.
namespace NumberText {
// A decimal number; blanks around it are allowed. Throws AppError
// "'<text>' is not a valid floating point value" for anything else,
// the empty text included.
double toFloat(const QString &text);
// A decimal integer; blanks around it are allowed. Throws AppError
// "'<text>' is not a valid integer value" for anything else.
int toInteger(const QString &text);
}
