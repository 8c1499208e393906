/*
 * Runs the sales-analysis page. The constructor gives two grids the same three sum columns and
 * sets up the totals bar, the date buttons and the button and radio handlers. The query button
 * checks the right and both dates. It then fills the shared query qfx with the per-customer or
 * per-goods grouping, and qsum with the grand totals over the same range. The radio buttons swap
 * which grid is shown and close qfx, so the export reads the grouping of the grid on display.
 */
#include "sales/SalesAnalysis.h"

#include "core/DataMod.h"
#include "core/DateButton.h"
#include "core/HandlerWiring.h"
#include "core/LongWork.h"
#include "core/MainWindow.h"
#include "core/MyClass.h"
#include "core/Rights.h"
#include "platform/DateFormats.h"
#include "platform/Prompts.h"
#include "sales/QueryStatements.h"

namespace {

// The grouping field comes first, then the three aliased sums expr1001 to expr1003, which both
// grouping statements and the totals statement produce.
QVector<GridColumn> groupColumns(const QString &field, const QString &title)
{
    return {{field, title, 160},
            {QStringLiteral("expr1001"), QStringLiteral("总数量"), 100},
            {QStringLiteral("expr1002"), QStringLiteral("总金额"), 110},
            {QStringLiteral("expr1003"), QStringLiteral("折扣后总金额"), 110}};
}

// Binds the day range to :rq0 and :rq1; every statement here uses drq >= :rq0 and drq <= :rq1, so
// both ends are inclusive.
void bindRange(Query *q, const QDate &from, const QDate &to)
{
    q->setParam(QStringLiteral("rq0"), from);
    q->setParam(QStringLiteral("rq1"), to);
}

} // namespace

SalesAnalysis::SalesAnalysis(TFormmain &window) : QObject(&window), m_window(window)
{
    setObjectName(QStringLiteral("SalesAnalysis"));
    TFormmain &w = m_window;
    w.DBGrid8->setColumns(groupColumns(QStringLiteral("khmc"), QStringLiteral("客户名称")));
    w.DBGrid9->setColumns(groupColumns(QStringLiteral("spmc"), QStringLiteral("商品名称")));
    setUpQueryTotalsBar(w.sb4);

    connectClicked(w.BitBtn32, this, &SalesAnalysis::BitBtn32Click);
    connectClicked(w.BitBtn33, this, &SalesAnalysis::BitBtn33Click);
    connect(w.rb1, &QAbstractButton::toggled, this, guardedWhenSelected(this, &SalesAnalysis::rb1Click));
    connect(w.rb2, &QAbstractButton::toggled, this, guardedWhenSelected(this, &SalesAnalysis::rb2Click));
    // Choosing the start date moves focus on to the end-date edit.
    new DateButton(w.Edit34, w.BitBtn34, DateButton::focusOn(w.Edit35));
    new DateButton(w.Edit35, w.BitBtn35);
}

void SalesAnalysis::BitBtn32Click()
{
    if (!RequireRight(RightQuery))
        return;
    TFormmain &w = m_window;
    for (const QLineEdit *edit : {w.Edit34, w.Edit35}) {
        if (edit->text().isEmpty()) {
            showMessage(QStringLiteral("日期不能为空！"));
            return;
        }
    }
    const QDate from = DateFormats::parseDate(w.Edit34->text());
    const QDate to = DateFormats::parseDate(w.Edit35->text());
    if (!from.isValid() || !to.isValid()) {
        showMessage(QStringLiteral("日期格式不对！"));
        return;
    }

    // Kept alive until the handler returns, across both queries.
    const LongWork work({w.BitBtn32, w.BitBtn33, w.rb1, w.rb2});
    Query *groups = DemoDM->qfx;
    // Closed before its statement changes; rb1 picks grouping by customer, otherwise by goods name
    // and model.
    groups->close();
    if (w.rb1->isChecked())
        groups->setSql(QStringLiteral("select khmc, sum(sl) as expr1001,sum(je) as expr1002,sum(zkhje) as expr1003 "
                                      "from x_djmxb where drq>= :rq0 and drq<= :rq1 group by khmc order by khmc "));
    else
        groups->setSql(QStringLiteral("select spmc,xhgg, sum(sl) as expr1001,sum(je) as expr1002,sum(zkhje) as expr1003 "
                                      "from x_djmxb where drq>= :rq0 and drq<= :rq1 group by spmc,xhgg "
                                      "order by spmc, xhgg "));
    bindRange(groups, from, to);
    groups->open();

    Query *sums = DemoDM->qsum;
    sums->close();
    sums->setSql(QStringLiteral("select  sum(sl) as expr1001,sum(je) as expr1002,sum(zkhje) as expr1003 from x_djmxb "
                                "where drq>= :rq0 and drq<= :rq1 "));
    bindRange(sums, from, to);
    showQueryTotals(sums, w.sb4);
}

void SalesAnalysis::BitBtn33Click()
{
    TFormmain &w = m_window;
    // rb1 also decides which grid showGrouping shows, so the export uses the visible grid's
    // columns over qfx.
    KqrGrid *shown = w.rb1->isChecked() ? w.DBGrid8 : w.DBGrid9;
    exportQueryGrid(DemoDM->qfx, shown, &ExportDbGridToXls);
}

void SalesAnalysis::rb1Click() { showGrouping(m_window.DBGrid8, m_window.DBGrid9); }

void SalesAnalysis::rb2Click() { showGrouping(m_window.DBGrid9, m_window.DBGrid8); }

void SalesAnalysis::showGrouping(KqrGrid *shown, KqrGrid *hidden)
{
    shown->show();
    hidden->hide();
    // Closing qfx empties both grids, so no rows of the old grouping appear under the new grid's
    // first column.
    DemoDM->qfx->close();
}
