/*
 * Shared pieces of the query pages. FilteredStatements builds a list query and a totals query side
 * by side: the constructor closes both and sets their base SQL, the add methods append matching
 * pieces and bind the same values to both, and addListOrder touches the list only. showQueryTotals
 * opens, reads and closes the totals query.
 */
#include "sales/QueryStatements.h"

#include "core/KqrGrid.h"
#include "core/LookupProtocol.h"
#include "core/PanelBar.h"
#include "core/Query.h"
#include "core/Rights.h"
#include "core/temp.h"
#include "platform/DateFormats.h"

bool holdsRows(const Query *list) { return list->isOpen() && !list->isEmpty(); }

void setUpQueryTotalsBar(PanelBar *bar)
{
    bar->setCaptionValuePanels({QStringLiteral("总数量"), QStringLiteral("总金额"), QStringLiteral("折扣后总金额")}, 140);
}

void showQueryTotals(Query *sums, PanelBar *bar)
{
    sums->open();
    const char *fields[] = {"expr1001", "expr1002", "expr1003"};
    // Values go to the odd panels because the even ones, 0, 2 and 4, hold the captions that
    // setUpQueryTotalsBar sets.
    int panel = 1;
    for (const char *field : fields) {
        bar->setPanelText(panel, GeneralDecimal(sums->field(QString::fromLatin1(field)).toDouble()));
        panel += 2;
    }
    sums->close();
}

void exportQueryGrid(Query *list, KqrGrid *grid, void (*exportProcedure)(Query *, KqrGrid *))
{
    if (!RequireRight(RightExport) || !holdsRows(list))
        return;
    exportProcedure(list, grid);
}

FilteredStatements::FilteredStatements(Query *list, const QString &listSql, Query *sums, const QString &sumsSql)
    : m_list(list), m_sums(sums)
{
    m_list->close();
    m_list->setSql(listSql);
    m_sums->close();
    m_sums->setSql(sumsSql);
}

void FilteredStatements::bindPrefix(const QStringList &params, const QString &text)
{
    for (const QString &param : params) {
        m_list->setParam(param, likePrefix(text));
        m_sums->setParam(param, likePrefix(text));
    }
}

void FilteredStatements::addPrefixFilter(const QString &text, const QString &listPiece, const QString &sumsPiece,
                                         const QStringList &params)
{
    if (text.isEmpty())
        return;
    m_list->addSql(listPiece);
    m_sums->addSql(sumsPiece);
    bindPrefix(params, text);
}

void FilteredStatements::addDayFilter(const QString &text, const QString &piece, const QString &param)
{
    if (text.isEmpty())
        return;
    // The text is converted before anything is appended, so an invalid date throws with both
    // statements holding only the pieces added earlier.
    const QDate day = DateFormats::toDate(text);
    m_list->addSql(piece);
    m_sums->addSql(piece);
    m_list->setParam(param, day);
    m_sums->setParam(param, day);
}

void FilteredStatements::addPaymentFilter(const QString &method, const QString &listPiece, const QString &sumsPiece)
{
    // "所有" is the first item refillPaymentMethodBoxes puts into each filter box, so choosing it
    // adds no payment piece to either statement.
    if (method == QStringLiteral("所有"))
        return;
    const QString skfs = QStringLiteral("skfs");
    m_list->addSql(listPiece);
    m_sums->addSql(sumsPiece);
    m_list->setParam(skfs, method);
    m_sums->setParam(skfs, method);
}

// The totals statement needs no order, so the order goes to the list alone; it appends, so it
// comes after every filter.
void FilteredStatements::addListOrder(const QString &order) { m_list->addSql(order); }
