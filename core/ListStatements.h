#pragma once
#include <QString>

class Query;

// The statements that fill the master-data and short lists, in the order the
// lists show their rows.
namespace ListStatements {
inline const QString Customers = QStringLiteral("select * from x_khmcb order by iid ");
inline const QString Goods = QStringLiteral("select * from x_spmcb order by spmc,xhgg, iid ");
inline const QString PaymentMethods = QStringLiteral(" select * from x_skfsb order by skfs, iid ");
inline const QString Remarks = QStringLiteral(" select * from x_bzsmb order by bzsm, iid ");
inline const QString TableNumbers = QStringLiteral("select * from x_zbhb order by zbh ");

// Closes the list, gives it sql and opens it. Throws DbError.
void open(Query *list, const QString &sql);
} // namespace ListStatements
