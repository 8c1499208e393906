#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// The statements on the print tables tb_khb (header rows, one per printed
// page) and tb_mxb (detail rows), the scratch area every print empties and
// fills. Each throws DbError; the caller runs them in its write transaction.
namespace PrintTables {
// Deletes every row of both tables.
void empty();
// One row of table with the given columns, each bound from values: a null
// text as the empty text, a missing value as Null. The column names are the
// caller's constants.
void insertRow(const QString &table, const QStringList &columns, const QVariantMap &values);
// The picture column tp of the first header row written.
void writePicture(const QByteArray &jpeg);
} // namespace PrintTables
