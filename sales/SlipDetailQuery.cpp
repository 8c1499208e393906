/*
 * Runs the slip-detail page. The query button builds matching list and totals statements on qdjcx
 * and qsum through FilteredStatements, adding prefix, day, payment and order pieces, then opens
 * the list and shows the totals in sb2. The change button loads the slip of the current line into
 * the entry page: header fields, copied lines, the hold in SlipKeeper, then totals. A cell click
 * records the line's iid in SelectedRowId.
 */
#include "sales/SlipDetailQuery.h"

#include "sales/SlipKeeper.h"

#include "core/DataMod.h"
#include "core/DateButton.h"
#include "core/HandlerWiring.h"
#include "core/LongWork.h"
#include "core/MainWindow.h"
#include "core/MyClass.h"
#include "core/Rights.h"
#include "sales/QueryStatements.h"
#include "sales/SlipEntry.h"
#include "sales/SlipKeeper.h"
#include "sales/SlipLines.h"

SlipDetailQuery::SlipDetailQuery(TFormmain &window) : QObject(&window), m_window(window)
{
    setObjectName(QStringLiteral("SlipDetailQuery"));
    TFormmain &w = m_window;
    // Column 0 carries no field and shows row numbers.
    w.DBGrid2->setColumns({{QString(), KqrGrid::RowNumberTitle, 42},
                           {QStringLiteral("djh"), QStringLiteral("自动单据号"), 130},
                           {QStringLiteral("khmc"), QStringLiteral("客户名称"), 110},
                           {QStringLiteral("khdh"), QStringLiteral("客户电话"), 100},
                           {QStringLiteral("zbh"), QStringLiteral("桌号"), 50},
                           {QStringLiteral("spmc"), QStringLiteral("商品名称"), 130},
                           {QStringLiteral("spzjh"), QStringLiteral("商品编号/助记符"), 110},
                           {QStringLiteral("sl"), QStringLiteral("数量"), 60},
                           {QStringLiteral("dw"), QStringLiteral("单位"), 50},
                           {QStringLiteral("dj"), QStringLiteral("单价"), 70},
                           {QStringLiteral("je"), QStringLiteral("金额"), 80},
                           {QStringLiteral("zhdj"), QStringLiteral("折后单价"), 70},
                           {QStringLiteral("zkhje"), QStringLiteral("折后金额"), 80},
                           {QStringLiteral("sj"), QStringLiteral("日期"), 150},
                           {QStringLiteral("jsr"), QStringLiteral("收银员"), 70},
                           {QStringLiteral("skfs"), QStringLiteral("收款方式"), 70},
                           {QStringLiteral("sgdh"), QStringLiteral("手工单号"), 70}});
    setUpQueryTotalsBar(w.sb2);

    connectClicked(w.BitBtn14, this, &SlipDetailQuery::BitBtn14Click);
    connectClicked(w.BitBtn15, this, &SlipDetailQuery::BitBtn15Click);
    connectClicked(w.BitBtn17, this, &SlipDetailQuery::BitBtn17Click);
    connect(w.DBGrid2, &KqrGrid::cellClicked, this, guardedSlot(this, &SlipDetailQuery::DBGrid2CellClick));
    new DateButton(w.Edit14, w.BitBtn18, DateButton::focusOn(w.Edit15));
    new DateButton(w.Edit15, w.BitBtn19);
}

void SlipDetailQuery::BitBtn14Click()
{
    if (!RequireRight(RightQuery))
        return;
    TFormmain &w = m_window;
    // Keeps the three page buttons under LongWork for the whole handler.
    const LongWork work({w.BitBtn14, w.BitBtn15, w.BitBtn17});
    // The list and totals statements start with the same customer condition, and each filter below
    // is given one piece for each. That way the totals always cover exactly the rows listed.
    FilteredStatements statements(
        DemoDM->qdjcx, QStringLiteral("select * from x_djmxb where (khmc like :khmc or khzjh like :khzjh ) "),
        DemoDM->qsum,
        QStringLiteral("select sum(sl) as expr1001,sum(je) as expr1002,sum(zkhje) as expr1003 from x_djmxb where "
                       "(khmc like :khmc or khzjh like :khzjh ) "));
    // Edit12's text is bound as a prefix to both the customer name and the customer code
    // parameter.
    statements.bindPrefix({QStringLiteral("khmc"), QStringLiteral("khzjh")}, w.Edit12->text());
    const QString numberPiece = QStringLiteral(" and (djh like :djh  or sgdh like :sgdh) ");
    // Slip number and queue number share one piece, passed twice: once for the list and once for
    // the totals.
    statements.addPrefixFilter(w.Edit11->text(), numberPiece, numberPiece, {QStringLiteral("djh"), QStringLiteral("sgdh")});
    const QString goodsPiece = QStringLiteral(" and (spmc like :spmc or spzjh like :spzjh or xhgg like :xhgg ) ");
    statements.addPrefixFilter(w.Edit13->text(), goodsPiece, goodsPiece,
                               {QStringLiteral("spmc"), QStringLiteral("spzjh"), QStringLiteral("xhgg")});
    // The start and end days bound drq on both sides, inclusive.
    statements.addDayFilter(w.Edit14->text(), QStringLiteral(" and drq>= :rq0 "), QStringLiteral("rq0"));
    statements.addDayFilter(w.Edit15->text(), QStringLiteral(" and drq<= :rq1 "), QStringLiteral("rq1"));
    // The list and the totals each get their own payment piece, with the same parameter skfs.
    statements.addPaymentFilter(w.ComboBox7->currentText(), QStringLiteral(" and skfs= :skfs "),
                                QStringLiteral("  and skfs= :skfs  "));
    // Only the list gets an order; with neither radio ticked it keeps the statement's own order.
    if (w.rbb1->isChecked())
        statements.addListOrder(QStringLiteral(" order by djh, iid "));
    else if (w.rbb2->isChecked())
        statements.addListOrder(QStringLiteral(" order by spmc, iid "));
    DemoDM->qdjcx->open();
    showQueryTotals(DemoDM->qsum, w.sb2);
}

void SlipDetailQuery::BitBtn15Click()
{
    if (!RequireRight(RightModifyDelete))
        return;
    const Query *line = DemoDM->qdjcx;
    // Without a current line nothing happens.
    if (!holdsRows(line))
        return;
    TFormmain &w = m_window;
    SlipEntry *entry = SlipEntry::of(w);
    // The page and BitBtn9 come first; the slip number and fields are written afterwards, over
    // whatever they leave.
    w.showPage(w.TabSheet1);
    w.BitBtn9->click();
    const QString djh = line->fieldText(QStringLiteral("djh"));
    w.Edit2->setText(djh);
    // The lines are copied and the slip held by djh before openSlipLines runs, so the entry grid
    // shows this slip.
    SlipLines::copyStoredSlip(djh);
    SlipKeeper::of(w)->holdForChange(djh);
    // Date, customer and cashier come from the chosen query row itself.
    entry->showLineHeader(*line);
    // Its handler switches the customer inputs whenever the tick changes.
    w.cbb2->setChecked(!w.Edit3->text().isEmpty());
    // The saved header then adds the salesman, payment method, received amount, change, remark and
    // table number.
    entry->showSavedHeader(djh);
    w.openSlipLines();
    entry->showTotals();
}

void SlipDetailQuery::BitBtn17Click()
{
    exportQueryGrid(DemoDM->qdjcx, m_window.DBGrid2, &ExportDbGridToXlsFromColumn1);
}

void SlipDetailQuery::DBGrid2CellClick()
{
    const Query *lines = DemoDM->qdjcx;
    // Writes the same SelectedRowId that the entry grid's click sets and that its line change
    // locates.
    if (holdsRows(lines))
        SelectedRowId = lines->field(QStringLiteral("iid")).toInt();
}
