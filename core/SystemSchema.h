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

// The tables each connection makes for itself from this script
// (PrivateTables): a file's tables of those names are never used.
const QStringList &connectionTables();

// The script's CREATE TABLE statement of that table; empty when it has none.
QString tableDefinition(const QString &table);

// Makes the schema's indexes that a file made by an earlier version lacks.
// Indexes change no result, only speed: one that cannot be made now (the
// other program holds the file) is made at a later start.
void addMissingIndexes(QSqlDatabase &db);

// What the database on that open connection lacks of the system's tables
// and columns, as a short text; empty when it holds them all. Tables each
// connection makes for itself are not looked for. Only reads.
QString missingPart(const QSqlDatabase &db);

// The first of the system's tables in that database that the programs could
// not work with, and why, as a short text; empty when there is none. Beyond
// missingPart: a view in a table's place, a STRICT or WITHOUT ROWID table,
// no AUTOINCREMENT where the script has it (ids are copied and must never
// come back), a column of another type affinity or computed, a NOT NULL
// column without default (inserts that leave it out fail), a unique
// constraint of its own (repeated values are normal). Only reads.
QString unfitPart(const QSqlDatabase &db);
// The same for one of the system's tables.
QString unfitTable(const QSqlDatabase &db, const QString &table);

// The first thing in that database that would run code of the file's own
// on the programs' writes, as a short text; empty when there is none. The
// system's schema has none of it: a trigger (also one on a view), a virtual
// table, an index on an expression or on some rows only, and in one of the
// system's tables a CHECK constraint, a computed default or a computed
// column. Only reads.
QString behaviourPart(const QSqlDatabase &db);

} // namespace SystemSchema
