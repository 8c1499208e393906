#pragma once
#include <QDate>
#include <QString>
#include <QStringList>

class Query;
struct SavedStatement;

// The statement prints' share of the print tables tb_khb and tb_mxb. A
// statement is one page key, its first slip number followed by "_1", stored
// in its lines before the tables are filled; the tables then hold one header
// row and the statement's lines numbered from 1, and nothing of an earlier
// print. The keys write the file: the caller runs them in its write
// transaction. The fills write only the connection's own print tables and
// read the file: the caller runs them on one state of it (a read
// transaction), so that the other program writes on meanwhile.
namespace StatementPrint {

// Keys every scratch line with the first slip number in display order.
QString keyBuiltStatement();
// Keys the lines of one saved statement with its first slip number by row id.
QString keySavedStatement(const SavedStatement &statement);

// The built statement, its lines in display order, the contact and the
// period from its summary row. Both fills give what names the statement
// printed: its customer, the period's first and last day.
QStringList fillBuiltStatement(const QDate &today, const QString &operatorName);
// A saved statement from its keyed lines as the lines query holds them; the
// contact of the customer's earliest saved statement.
QStringList fillSavedStatement(const SavedStatement &statement, const QString &key, const Query &lines,
                               const QDate &today, const QString &operatorName);

} // namespace StatementPrint
