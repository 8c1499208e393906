#pragma once
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>

// What one program is editing or printing belongs to that program: the lines
// of the slip being edited (x_djmxlsb) and the print tables (tb_khb,
// tb_mxb). Each connection gets temporary tables of the same names, made
// from the program's own definitions, so every statement reaches its own
// rows first and runs unchanged; the file's tables of those names are never
// used and stay as they are.
namespace PrivateTables {

// Rows of the temporary tables, kept while the connection is closed and
// opened again (backup, restore).
struct Kept {
    QHash<QString, QList<QSqlRecord>> rows;
    qint64 lineSequence = 0;
};

// Makes the temporary tables on db; false when a statement fails. New slip
// lines take ids after every id the file has given to slip lines, since
// stored lines keep their ids.
bool create(QSqlDatabase &db);

// The rows the temporary tables hold now.
Kept keep(QSqlDatabase &db);
// Writes kept rows into the new temporary tables by column name; false
// when that fails.
bool putBack(QSqlDatabase &db, const Kept &kept);

} // namespace PrivateTables
