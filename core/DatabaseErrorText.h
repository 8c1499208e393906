#pragma once
#include <QString>

class QSqlError;

// What the error box says of a failing statement: the database's own text;
// when the other program holds the file (busy or locked), first the plain
// sentence BusyText and the database's text on a second line.
QString databaseErrorText(const QSqlError &error);
// The same from SQLite's own result code (extended or primary) and message.
QString databaseErrorText(int sqliteCode, const QString &databaseText);

inline const QString BusyText = QStringLiteral("数据库正被另一个程序使用，请稍后再试。");

// True when the statement failed because another connection holds the file.
bool heldByAnotherProgram(const QSqlError &error);
