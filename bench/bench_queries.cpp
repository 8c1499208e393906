// How long the slip queries take on a year of sales: 100,000 stored lines
// (10,000 slips of 10 lines, 200 customers, 500 goods, every day of 2025).
// Times, through the buttons of the main window, the detail query with
// empty filters over the year until its rows and totals are shown, and the
// sales analysis by customer and by goods.
#include "core/DataMod.h"
#include "core/Global.h"
#include "core/MainWindow.h"
#include "platform/DateFormats.h"
#include "sales/SalesHandlers.h"
#include "support/ScriptedPrompts.h"
#include "support/TestDatabase.h"

#include "BenchPrompts.h"
#include "BenchTiming.h"

#include <QApplication>
#include <QTextStream>

namespace {

// Slips × LinesPerSlip = 100,000 stored lines, and Customers and Goods are also the row counts the
// two analyses must show.
constexpr int Slips = 10000;
constexpr int LinesPerSlip = 10;
constexpr int Customers = 200;
constexpr int Goods = 500;
constexpr int Runs = 5;

// Slip s (0-based) falls on day s % 365 of 2025; its lines take goods by a
// stride, so every goods item sells on many days.
void fillStoredLines()
{
    Query *q = DemoDM->qin;
    // A single insert-select does the whole fill. For example, line i = 23 has s = 2 and lands on
    // 2025-01-03 with number 20250103000003, customer 2 and goods (23 × 7) % 500 = 161. Because 7
    // and 500 share no factor, every goods index from 0 to 499 comes up 200 times, and s % 200
    // reaches all 200 customers.
    q->setSql(QStringLiteral(
        "insert into x_djmxb(djh,khmc,khzjh,khdh,khdz,drq,jsr,spmc,spzjh,xhgg,dw,dj,sl,je,bz,ywy,zkhje,zhdj,sgdh,skfs,"
        "zbh,sj,zdjh) "
        "with recursive n(i) as (select 0 union all select i + 1 from n where i < :lines - 1), "
        "l(i, s, d, c, g) as (select i, i / :per, date('2025-01-01', '+' || ((i / :per) % 365) || ' days'), "
        "(i / :per) % :customers, (i * 7) % :goods from n) "
        "select strftime('%Y%m%d', d) || substr('000000' || (s + 1), -6), '客户' || c, 'KH' || c, '1380000' || c, '', "
        "d, '王收银', '商品' || g, 'SP' || g, '型号' || (g % 3), '盒', 2.5, 2, 5, '', '', 4.5, 2.25, "
        "substr('000' || (s % 30 + 1), -3), case s % 3 when 0 then '现金' when 1 then '微信' else '支付宝' end, '', "
        "d || ' 10:00:00', '' from l"));
    q->setParam(QStringLiteral("lines"), Slips * LinesPerSlip);
    q->setParam(QStringLiteral("per"), LinesPerSlip);
    q->setParam(QStringLiteral("customers"), Customers);
    q->setParam(QStringLiteral("goods"), Goods);
    // The whole insert runs in one write transaction, which commits once at the end.
    inWriteTransaction([q] { q->execSql(); });
}

// The result is one output line in the form "name: summary; aim under aim", and the aim is only
// printed, never checked.
QString report(const QString &name, const bench::Timings &t, const QString &aim)
{
    return name + QStringLiteral(": ") + t.summary() + QStringLiteral("; aim under ") + aim + QStringLiteral("\n");
}

} // namespace

int main(int argc, char **argv)
{
    bench::preferOffscreen();
    QApplication app(argc, argv);
    QTextStream out(stdout);
    DateFormats::apply();

    TestDataModule data;
    GlobalSettings = new TGlobal;
    ScriptedPrompts prompts;
    fillStoredLines();

    TFormmain window(ProgramKind::Desk);
    window.bindGrids();
    installSalesHandlers(window);
    window.Memo2->setPlainText(QStringLiteral("所有"));
    window.ComboBox7->setEditText(QStringLiteral("所有"));
    // Both date pairs span all of 2025, so every generated day, from day 0 up to day 364
    // (2025-12-31), falls inside.
    window.Edit14->setText(QStringLiteral("2025-01-01"));
    window.Edit15->setText(QStringLiteral("2025-12-31"));
    window.Edit34->setText(QStringLiteral("2025-01-01"));
    window.Edit35->setText(QStringLiteral("2025-12-31"));

    // Each run clicks the query button again, and the row count and totals are read only after the
    // last run.
    const bench::Timings detail = bench::timeRuns(Runs, [&] { window.BitBtn14->click(); });
    const int detailRows = DemoDM->qdjcx->recordCount();
    // The status bar panels 1, 3 and 5 are joined with " / " and printed next to the detail row
    // count.
    const QString detailTotals = window.sb2->panelText(1) + QStringLiteral(" / ") + window.sb2->panelText(3) +
                                 QStringLiteral(" / ") + window.sb2->panelText(5);
    // The radio button checked before each timed series of BitBtn32 decides which analysis that
    // series measures, as the labels printed below show.
    window.rb1->setChecked(true);
    const bench::Timings byCustomer = bench::timeRuns(Runs, [&] { window.BitBtn32->click(); });
    const int customerRows = DemoDM->qfx->recordCount();
    window.rb2->setChecked(true);
    const bench::Timings byGoods = bench::timeRuns(Runs, [&] { window.BitBtn32->click(); });
    const int goodsRows = DemoDM->qfx->recordCount();

    out << "stored lines: " << Slips * LinesPerSlip
        << " (" << Slips << " slips, " << Customers << " customers, " << Goods << " goods, 2025)\n";
    out << report(QStringLiteral("detail query, empty filters, whole year (") + QString::number(detailRows) +
                      QStringLiteral(" rows, totals ") + detailTotals + QStringLiteral(")"),
                  detail, QStringLiteral("1 s"));
    out << report(QStringLiteral("analysis by customer (") + QString::number(customerRows) + QStringLiteral(" rows)"),
                  byCustomer, QStringLiteral("0.3 s"));
    out << report(QStringLiteral("analysis by goods (") + QString::number(goodsRows) + QStringLiteral(" rows)"), byGoods,
                  QStringLiteral("0.3 s"));
    // All 100,000 lines must show, with one analysis row per customer (200) and per goods item
    // (500), because every one of them occurs in the year.
    bench::expect(detailRows == Slips * LinesPerSlip && customerRows == Customers && goodsRows == Goods,
                  QStringLiteral("rows shown: %1 detail, %2 customers, %3 goods").arg(detailRows).arg(customerRows).arg(goodsRows));
    bench::expectOnly(prompts);

    delete GlobalSettings;
    GlobalSettings = nullptr;
    return bench::exitStatus();
}
