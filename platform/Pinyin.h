#pragma once
#include <QString>

// Upper-case first letter of the pinyin reading of each Chinese character;
// every other character is kept as it is.
QString PinyinInitials(const QString &text);
