/*
 * Sets up the slip summary page, where the upper grid DBGrid3 lists slip headers from x_djhzb
 * through qdjhz and the lower grid DBGrid4 lists one slip's stored lines from x_djmxb through
 * qdjcx. BitBtn20 builds the header query and its totals query from the filter inputs, opens the
 * headers, loads the lines of the first slip and shows the totals on sb3. Clicking the upper grid
 * reloads the lower one for the current header. qdjcx is also the list that the reprint and btnfh2
 * read their slip number from, so whatever slip the lower grid shows is the one they use. The two
 * export buttons write each grid's query out to a spreadsheet.
 */
#include "sales/SlipSummaryQuery.h"

#include "core/DataMod.h"
#include "core/DateButton.h"
#include "core/HandlerWiring.h"
#include "core/LongWork.h"
#include "core/MainWindow.h"
#include "core/MyClass.h"
#include "core/Rights.h"
#include "sales/QueryStatements.h"

SlipSummaryQuery::SlipSummaryQuery(TFormmain &window) : QObject(&window), m_window(window)
{
    setObjectName(QStringLiteral("SlipSummaryQuery"));
    TFormmain &w = m_window;
    // The first column has no field: it holds row numbers, which is why BitBtn23 exports from
    // column 1.
    w.DBGrid3->setColumns({{QString(), KqrGrid::RowNumberTitle, 42},
                           {QStringLiteral("djh"), QStringLiteral("自动单据号"), 130},
                           {QStringLiteral("khmc"), QStringLiteral("客户名称"), 110},
                           {QStringLiteral("khdh"), QStringLiteral("客户电话"), 100},
                           {QStringLiteral("zbh"), QStringLiteral("桌号"), 50},
                           {QStringLiteral("zsl"), QStringLiteral("数量"), 60},
                           {QStringLiteral("zje"), QStringLiteral("金额"), 80},
                           {QStringLiteral("zkhje"), QStringLiteral("折后金额"), 80},
                           {QStringLiteral("skfs"), QStringLiteral("收款方式"), 70},
                           {QStringLiteral("ssje"), QStringLiteral("实收金额"), 80},
                           {QStringLiteral("zlje"), QStringLiteral("找零金额"), 70},
                           {QStringLiteral("drq"), QStringLiteral("日期"), 90},
                           {QStringLiteral("jsr"), QStringLiteral("收银员"), 70},
                           {QStringLiteral("sgdh"), QStringLiteral("手工单号"), 70},
                           {QStringLiteral("bzsm"), QStringLiteral("备注说明"), 120}});
    w.DBGrid4->setColumns({{QStringLiteral("djh"), QStringLiteral("单据号"), 130},
                           {QStringLiteral("khmc"), QStringLiteral("客户名称"), 110},
                           {QStringLiteral("khdh"), QStringLiteral("客户电话"), 100},
                           {QStringLiteral("spmc"), QStringLiteral("商品名称"), 130},
                           {QStringLiteral("spzjh"), QStringLiteral("商品编号/助记符"), 110},
                           {QStringLiteral("zbh"), QStringLiteral("桌号"), 50},
                           {QStringLiteral("sl"), QStringLiteral("数量"), 60},
                           {QStringLiteral("dw"), QStringLiteral("单位"), 50},
                           {QStringLiteral("dj"), QStringLiteral("单价"), 70},
                           {QStringLiteral("je"), QStringLiteral("金额"), 80},
                           {QStringLiteral("zhdj"), QStringLiteral("折后单价"), 70},
                           {QStringLiteral("zkhje"), QStringLiteral("折扣后金额"), 80},
                           {QStringLiteral("sj"), QStringLiteral("日期"), 150},
                           {QStringLiteral("jsr"), QStringLiteral("收银员"), 70}});
    // sb3 is set up here and later receives the totals from qsum.
    setUpQueryTotalsBar(w.sb3);

    connectClicked(w.BitBtn20, this, &SlipSummaryQuery::BitBtn20Click);
    connectClicked(w.BitBtn23, this, &SlipSummaryQuery::BitBtn23Click);
    connectClicked(w.BitBtn68, this, &SlipSummaryQuery::BitBtn68Click);
    // The cell click goes through guardedSlot rather than straight to the handler.
    connect(w.DBGrid3, &KqrGrid::cellClicked, this, guardedSlot(this, &SlipSummaryQuery::DBGrid3CellClick));
    // These dates are typed: their buttons never show.
    new DateButton(w.Edit19, w.BitBtn24, DateButton::focusOn(w.Edit20), DateButton::Visibility::ClickOnly);
    new DateButton(w.Edit20, w.BitBtn25, {}, DateButton::Visibility::ClickOnly);
}

void SlipSummaryQuery::BitBtn20Click()
{
    // Without the query right, nothing is opened or changed.
    if (!RequireRight(RightQuery))
        return;
    TFormmain &w = m_window;
    const LongWork work({w.BitBtn20, w.BitBtn23, w.BitBtn68});
    Query *headers = DemoDM->qdjhz;
    // The list statement goes to qdjhz and the totals statement to qsum; both start with the same
    // customer condition.
    FilteredStatements statements(
        headers, QStringLiteral("select * from x_djhzb where (khmc like :khmc or khzjh like :khzjh ) "), DemoDM->qsum,
        QStringLiteral("select sum(zsl) as expr1001,sum(zje) as expr1002,sum(zkhje) as expr1003 from x_djhzb where "
                       "(khmc like :khmc or khzjh like :khzjh ) "));
    // The single text in Edit17 is bound to both :khmc and :khzjh, so one input matches either
    // customer name or customer code.
    statements.bindPrefix({QStringLiteral("khmc"), QStringLiteral("khzjh")}, w.Edit17->text());
    // Edit16 matches either the slip number or the hand slip number; the two clause texts follow
    // the two statements the constructor was given.
    statements.addPrefixFilter(w.Edit16->text(), QStringLiteral(" and (djh like :djh  or sgdh like :sgdh ) "),
                               QStringLiteral(" and (djh like :djh or sgdh like :sgdh) "),
                               {QStringLiteral("djh"), QStringLiteral("sgdh")});
    // Start and end dates use >= and <=, so both end days are included in the range.
    statements.addDayFilter(w.Edit19->text(), QStringLiteral(" and drq>= :rq0 "), QStringLiteral("rq0"));
    statements.addDayFilter(w.Edit20->text(), QStringLiteral(" and drq<= :rq1 "), QStringLiteral("rq1"));
    // The payment method from ComboBox8 filters on skfs.
    statements.addPaymentFilter(w.ComboBox8->currentText(), QStringLiteral(" and skfs= :skfs "),
                                QStringLiteral("  and skfs= :skfs "));
    // The order applies to the header list; the totals need none.
    statements.addListOrder(QStringLiteral(" order by djh, iid "));
    headers->open();
    // Moves to the first header so the lower grid starts with the first slip's lines.
    headers->first();
    showLinesOf(headers->fieldText(QStringLiteral("djh")));
    showQueryTotals(DemoDM->qsum, w.sb3);
}

void SlipSummaryQuery::DBGrid3CellClick()
{
    const Query *headers = DemoDM->qdjhz;
    // An empty or closed header list leaves the lower grid as it is.
    if (holdsRows(headers))
        showLinesOf(headers->fieldText(QStringLiteral("djh")));
}

void SlipSummaryQuery::showLinesOf(const QString &djh)
{
    Query *lines = DemoDM->qdjcx;
    // qdjcx is closed and given its SQL again on every call, then bound to the new slip number.
    lines->close();
    lines->setSql(QStringLiteral("select * from x_djmxb where djh= :djh order by iid "));
    lines->setParam(QStringLiteral("djh"), djh);
    lines->open();
}

void SlipSummaryQuery::BitBtn23Click()
{
    // Export starts at column 1, skipping the row-number column.
    exportQueryGrid(DemoDM->qdjhz, m_window.DBGrid3, &ExportDbGridToXlsFromColumn1);
}

void SlipSummaryQuery::BitBtn68Click()
{
    // From the first column: the lower grid has no row numbers, so its first column is the slip number.
    exportQueryGrid(DemoDM->qdjcx, m_window.DBGrid4, &ExportDbGridToXls);
}
