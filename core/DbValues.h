#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>

// How whole days and time stamps are stored, so that every statement
// compares like with like: "YYYY-MM-DD" and "YYYY-MM-DD HH:MM:SS".
namespace DbValues {
QString day(const QDate &date);
QString stamp(const QDateTime &moment);
QDate toDay(const QString &stored);
QDateTime toStamp(const QString &stored);
// A text column's value: the empty text where there is none, as Qt binds a
// null string as Null.
QString text(const QString &value);
}
