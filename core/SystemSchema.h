#pragma once
#include <QString>
#include <QStringList>

class QSqlDatabase;

// The tables and columns of the system, as db/schema.sql creates them.
namespace SystemSchema {

// Bytes per page of a file the system makes or copies: four times the
// engine's default. The history and scratch tables take a million rows at a
// time, and a write transaction that replaces them touches a quarter of the
// pages, so the other program waits the shorter.
constexpr int PageSize = 16384;

// The statements of the schema script, in order.
QStringList statements();

// Makes the schema's indexes that a file made by an earlier version lacks.
// Indexes change no result, only speed: one that cannot be made now (the
// other program holds the file) is made at a later start.
void addMissingIndexes(QSqlDatabase &db);

// What the database on that open connection lacks of the system's tables
// and columns, as a short text; empty when it holds them all. Only reads.
QString missingPart(const QSqlDatabase &db);

} // namespace SystemSchema
