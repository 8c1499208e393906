#pragma once
#include <QString>
#include <QStringList>

class KqrGrid;
class PanelBar;
class Query;

// True when the list is open and holds a row; the actions on a list stop
// silently otherwise.
bool holdsRows(const Query *list);

// The totals bar of a query page: "总数量", "总金额" and "折扣后总金额", each
// followed by its value, 140 wide.
void setUpQueryTotalsBar(PanelBar *bar);

// Opens sums, a statement whose row holds expr1001, expr1002 and expr1003,
// writes them into panels 1, 3 and 5 of bar in the general decimal form
// ("0" for a sum over no rows) and closes it.
void showQueryTotals(Query *sums, PanelBar *bar);

// An export button of the query pages: the right "明细汇总及导出", then a
// silent stop on a closed or empty list, then the export.
void exportQueryGrid(Query *list, KqrGrid *grid, void (*exportProcedure)(Query *, KqrGrid *));

// A list statement and its totals statement, built side by side: optional
// filters go to both with the same parameter values, the order to the list
// only. Both are closed when building starts, so an input that does not
// convert leaves them closed and the error goes on to the error box.
class FilteredStatements {
public:
    FilteredStatements(Query *list, const QString &listSql, Query *sums, const QString &sumsSql);

    // Binds each of params to text + "%" in both.
    void bindPrefix(const QStringList &params, const QString &text);
    // When text is not empty: the pieces, with each of params = text + "%".
    void addPrefixFilter(const QString &text, const QString &listPiece, const QString &sumsPiece,
                         const QStringList &params);
    // When text is not empty: the piece, with param = the day the text
    // names; throws "'<text>' is not a valid date" when it names none.
    void addDayFilter(const QString &text, const QString &piece, const QString &param);
    // Unless method is "所有": the pieces, with skfs = method (an empty
    // method keeps only rows without one).
    void addPaymentFilter(const QString &method, const QString &listPiece, const QString &sumsPiece);
    void addListOrder(const QString &order);

private:
    Query *m_list;
    Query *m_sums;
};
