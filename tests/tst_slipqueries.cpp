/*
 * Drives the main window's slip query pages (detail lines, slip summary and sales analysis) and
 * checks what they show. Rows go straight into x_djmxb and x_djhzb through QueryFixture, and the
 * tests then fill the page's edits and combo boxes and click its buttons. They then compare the
 * DemoDM queries qdjcx, qdjhz and qfx, the grids bound to them and each page's three total panels.
 * Most lines carry a tag in bz, so comparing bz values in record order shows which lines a query
 * kept and in what order. The fixture records the prompts each action raises: they must be empty
 * on success or hold exactly one refusal text. Rights come from the text in Memo2. Exports are
 * read back from the written sheet, and one test reads the database file through the sqlite3 shell
 * as a second reader.
 */
#include "core/DataMod.h"
#include "core/Pickdate.h"
#include "core/temp.h"
#include "platform/FolderOpener.h"
#include "sales/PaymentMethodBoxes.h"
#include "support/NextModal.h"
#include "support/SlipFixture.h"
#include "support/XlsReadBack.h"

#include <QtTest>

namespace {

// A stored slip line; the tag goes into the line remark bz, which no filter reads.
struct StoredLine {
    QString tag;
    QString djh;
    QString drq;
    QString khmc = {};
    QString khzjh = {};
    QString spmc = QStringLiteral("商品");
    QString spzjh = {};
    QString xhgg = {};
    // Quantity and both amounts default to 1, so a line that sets none of them adds exactly 1 to
    // each total panel; detailFilters relies on this to read the line count from the quantity
    // panel.
    double sl = 1;
    double je = 1;
    double zkhje = 1;
    QString skfs = QStringLiteral("现金");
    QString sgdh = {};
    // store binds a null value instead of 0, so tests that care about order by iid set explicit
    // ids, as storeTwoSlips does with 30 stored before 20.
    int iid = 0; // 0: the next id
};

// A slip header row for x_djhzb; the summary page sums zsl, zje and zkhje over headers, not over
// lines, so these default to 0 unless a test needs totals.
struct StoredHeader {
    QString djh;
    QString drq;
    QString khmc = {};
    double zsl = 0;
    double zje = 0;
    double zkhje = 0;
    QString skfs = QStringLiteral("现金");
    QString sgdh = {};
};

// The query pages on the slip fixture, with every right, the payment
// filters filled as a new slip fills them and exports kept off the desktop.
class QueryFixture : public SlipFixture {
public:
    // Every fixture starts from the same filter state: all rights, both payment filters on 所有 and
    // no date range, so a test only sets the filters it means to check.
    QueryFixture()
    {
        // Exports normally open their folder; the no-op opener stops that while the fixture lives,
        // and the destructor resets it.
        setFolderOpener([](const QString &) {});
        TFormmain &w = window();
        // Memo2 holds the rights, one per line; setRights replaces this text, and refusedRights
        // joins several rights with a newline.
        w.Memo2->setPlainText(QStringLiteral("所有"));
        // The payment boxes are refilled before their texts are set, the same step a new slip
        // takes, so the 所有 choice set next is applied to freshly filled boxes.
        refillPaymentMethodBoxes(w);
        w.ComboBox7->setCurrentText(QStringLiteral("所有"));
        w.ComboBox8->setCurrentText(QStringLiteral("所有"));
        // Edit14 and Edit15 are the detail date range and Edit19 and Edit20 the summary one; empty
        // edits mean no date limit.
        for (QLineEdit *edit : {w.Edit14, w.Edit15, w.Edit19, w.Edit20})
            edit->clear();
    }
    ~QueryFixture() { setFolderOpener({}); }

    // Inserts one line into x_djmxb with bound values. Customer phone, address and cashier are
    // fixed literals, and sj is the day at 10:00:00. modifyLoadsStoredSlip expects 13800000000, 北京
    // and 王五 in the entry fields because of these literals.
    void store(const StoredLine &line)
    {
        data.exec(QStringLiteral("insert into x_djmxb(iid,djh,drq,khmc,khzjh,spmc,spzjh,xhgg,sl,je,zkhje,skfs,sgdh,bz,"
                                 "khdh,khdz,jsr,sj) values(:iid,:djh,:drq,:khmc,:khzjh,:spmc,:spzjh,:xhgg,:sl,:je,"
                                 ":zkhje,:skfs,:sgdh,:bz,'13800000000','北京','王五',:sj)"),
                  {{"iid", line.iid ? QVariant(line.iid) : QVariant()},
                   {"djh", line.djh},
                   {"drq", line.drq},
                   {"khmc", line.khmc},
                   {"khzjh", line.khzjh},
                   {"spmc", line.spmc},
                   {"spzjh", line.spzjh},
                   {"xhgg", line.xhgg},
                   {"sl", line.sl},
                   {"je", line.je},
                   {"zkhje", line.zkhje},
                   {"skfs", line.skfs},
                   {"sgdh", line.sgdh},
                   {"bz", line.tag},
                   {"sj", line.drq + QStringLiteral(" 10:00:00")}});
    }

    // Inserts one header into x_djhzb. Salesperson, remark, paid amount, change and table number
    // are fixed literals; modifyLoadsStoredSlip expects 赵六, 少冰, 100, 67.95 and A3 in the entry
    // fields from them.
    void store(const StoredHeader &header)
    {
        data.exec(QStringLiteral("insert into x_djhzb(djh,drq,khmc,zsl,zje,zkhje,skfs,sgdh,ywy,bzsm,ssje,zlje,zbh) "
                                 "values(:djh,:drq,:khmc,:zsl,:zje,:zkhje,:skfs,:sgdh,'赵六','少冰',100,67.95,'A3')"),
                  {{"djh", header.djh},
                   {"drq", header.drq},
                   {"khmc", header.khmc},
                   {"zsl", header.zsl},
                   {"zje", header.zje},
                   {"zkhje", header.zkhje},
                   {"skfs", header.skfs},
                   {"sgdh", header.sgdh}});
    }

    // Replaces the whole rights list, so a text without a right removes it; an empty string leaves
    // no right at all.
    void setRights(const QString &rights) { window().Memo2->setPlainText(rights); }

    // Switches to a hidden query page as a user would if its tab showed, so
    // the page's own loading runs.
    void openPage(QWidget *page)
    {
        TFormmain &w = window();
        // The tab is made visible before it becomes current, since the pages under test start with
        // hidden tabs.
        w.pg1->setTabVisible(w.pg1->indexOf(page), true);
        // Changing the current page is what starts the page's own loading:
        // detailCellClickRemembersLine expects qdjcx to hold three records after this call alone,
        // with no query click.
        w.pg1->setCurrentWidget(page);
    }

    // The values of a field over the rows a query holds, in their order.
    static QStringList values(const Query *q, const QString &field)
    {
        QStringList all;
        // isOpen is checked on every pass, so a closed query yields an empty list instead of
        // reading rows; a query that is open but empty also yields an empty list.
        for (int row = 0; q->isOpen() && row < q->recordCount(); ++row)
            all << q->value(row, field).toString();
        return all;
    }

    // Each bar has six panels: captions at 0, 2 and 4 and values at 1, 3 and 5. The result is
    // therefore quantity, amount and discounted amount, e.g. {"6.5", "64.5", "59.05"} for
    // storeThreeLines.
    static QStringList panels(const PanelBar *bar)
    {
        return {bar->panelText(1), bar->panelText(3), bar->panelText(5)};
    }

    // Clicks with a real mouse event so the grid's own cell-click handling runs. Column 1 is used
    // because column 0 of DBGrid2 and DBGrid3 has no field, and scrollTo first makes visualRect
    // point inside the viewport for rows further down.
    void clickRow(KqrGrid *grid, int row)
    {
        const QModelIndex index = grid->model()->index(row, 1);
        grid->scrollTo(index);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
    }
};

// The rows of a select as the sqlite3 shell prints them from the database file.
QStringList shellRows(const QString &sql)
{
    // Runs sqlite3 on the same file the application uses, with | between fields to match how the
    // tests split rows. It waits at most 60 seconds; a timeout or nonzero exit code gives an empty
    // list, and empty lines of output are dropped.
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"), {QStringLiteral("-separator"), QStringLiteral("|"), TDemoDM::databasePath(), sql});
    if (!shell.waitForFinished(60000) || shell.exitCode() != 0)
        return {};
    return QString::fromUtf8(shell.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Lines for the detail filters, one per tag, stored in tag order.
void storeFilterLines(QueryFixture &f)
{
    // Each line is built to pass or fail exactly one filter. A and B are on 2024-01-05, with B
    // paid by 微信. C has an empty payment and a manual number that begins with 20240105. D, E and F
    // start with GM in the goods name, code and model, while G has GM only inside them. H is on
    // 2024-01-08.
    const StoredLine lines[] = {
        {.tag = "A", .djh = "20240105000001", .drq = "2024-01-05", .khmc = "张三", .khzjh = "ZS", .spmc = "苹果",
         .spzjh = "PG", .sgdh = "001"},
        {.tag = "B", .djh = "20240105000002", .drq = "2024-01-05", .khmc = "李四", .khzjh = "LS", .spmc = "香蕉",
         .spzjh = "XJ", .skfs = "微信", .sgdh = "002"},
        {.tag = "C", .djh = "20240107000001", .drq = "2024-01-07", .spmc = "橙子", .spzjh = "CZ", .skfs = "",
         .sgdh = "20240105-9"},
        {.tag = "D", .djh = "20240106000001", .drq = "2024-01-06", .spmc = "GM胶囊", .spzjh = "JN", .sgdh = "001"},
        {.tag = "E", .djh = "20240106000002", .drq = "2024-01-06", .spmc = "维生素", .spzjh = "GM01", .sgdh = "002"},
        {.tag = "F", .djh = "20240106000003", .drq = "2024-01-06", .spmc = "钙片", .spzjh = "GP", .xhgg = "GM-5",
         .sgdh = "003"},
        {.tag = "G", .djh = "20240106000004", .drq = "2024-01-06", .spmc = "维GM片", .spzjh = "WGMP", .xhgg = "XGM",
         .sgdh = "004"},
        {.tag = "H", .djh = "20240108000001", .drq = "2024-01-08", .spmc = "梨", .spzjh = "L", .sgdh = "001"},
    };
    // Storing in tag order makes iid follow the tags, while slip numbers do not: C (20240107…) is
    // stored before D (20240106…), so a slip-number order puts D to G before C.
    for (const StoredLine &line : lines)
        f.store(line);
}

// The three lines whose sums the panels show, on 5 January 2024.
void storeThreeLines(QueryFixture &f)
{
    // Totals over all three: quantity 2 + 1.5 + 3 = 6.5, amount 24.5 + 10 + 30 = 64.5, discounted
    // 22.05 + 10 + 27 = 59.05. The first two share slip …001 and the third alone is slip …002.
    f.store({.tag = "1", .djh = "20240105000001", .drq = "2024-01-05", .sl = 2, .je = 24.5, .zkhje = 22.05});
    f.store({.tag = "2", .djh = "20240105000001", .drq = "2024-01-05", .sl = 1.5, .je = 10, .zkhje = 10});
    f.store({.tag = "3", .djh = "20240105000002", .drq = "2024-01-05", .sl = 3, .je = 30, .zkhje = 27});
}

// Two stored slips for the summary: the first with lines stored out of id order.
void storeTwoSlips(QueryFixture &f)
{
    // Headers are stored with …002 first, so a summary that lists …001 first is ordering by slip
    // number. Their totals add up to 4.5, 42.5 and 40.05, the summary panels.
    f.store(StoredHeader{.djh = "20240105000002", .drq = "2024-01-05", .zsl = 1, .zje = 8, .zkhje = 8});
    f.store(StoredHeader{.djh = "20240105000001", .drq = "2024-01-05", .zsl = 3.5, .zje = 34.5, .zkhje = 32.05});
    // x2 gets the higher id but is stored before x1, so seeing x1, x2 in the lower grid shows the
    // lines come in id order, not in the order they were stored.
    f.store({.tag = "x2", .djh = "20240105000001", .drq = "2024-01-05", .iid = 30});
    f.store({.tag = "x1", .djh = "20240105000001", .drq = "2024-01-05", .iid = 20});
    f.store({.tag = "y1", .djh = "20240105000002", .drq = "2024-01-05", .iid = 25});
}

// Lines for the sales analysis, March 2024 and one line before it.
void storeSales(QueryFixture &f)
{
    const StoredLine lines[] = {
        {.tag = "1", .djh = "20240301000001", .drq = "2024-03-01", .khmc = "张三", .spmc = "可乐", .xhgg = "听装",
         .sl = 2, .je = 6, .zkhje = 6},
        {.tag = "2", .djh = "20240301000002", .drq = "2024-03-01", .spmc = "可乐", .xhgg = "瓶装", .sl = 1,
         .je = 3.5, .zkhje = 3},
        {.tag = "3", .djh = "20240302000001", .drq = "2024-03-02", .khmc = "张三", .spmc = "雪碧", .sl = 3, .je = 9,
         .zkhje = 8.1},
        {.tag = "4", .djh = "20240303000001", .drq = "2024-03-03", .khmc = "李四", .spmc = "可乐", .xhgg = "听装",
         .sl = 1, .je = 3, .zkhje = 3},
        {.tag = "5", .djh = "20240228000001", .drq = "2024-02-28", .khmc = "张三", .spmc = "可乐", .xhgg = "听装",
         .sl = 5, .je = 15, .zkhje = 15},
    };
    for (const StoredLine &line : lines)
        f.store(line);
}

// The analysis rows as "group|quantity|amount|discounted amount".
QStringList analysisRows(const QStringList &groupFields)
{
    // Reads qfx row by row: first the grouping fields, then the three sum fields through
    // GeneralDecimal. The expected rows show it writes 14.1 or 3 without trailing zeros, e.g.
    // "张三|5|15|14.1".
    QStringList rows;
    const Query *q = DemoDM->qfx;
    for (int row = 0; q->isOpen() && row < q->recordCount(); ++row) {
        QStringList cells;
        for (const QString &field : groupFields)
            cells << q->value(row, field).toString();
        // expr1001 to expr1003 are the sum columns that DBGrid8 and DBGrid9 title 总数量, 总金额 and
        // 折扣后总金额.
        for (const char *sum : {"expr1001", "expr1002", "expr1003"})
            cells << GeneralDecimal(q->value(row, QString::fromLatin1(sum)).toDouble());
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// Looks a button up by object name, so data rows can name the clicked button as a plain string.
QAbstractButton *button(TFormmain &w, const QString &name) { return w.findChild<QAbstractButton *>(name); }

} // namespace

// Each *_data slot fills rows for the slot of the same name, which reads them with QFETCH and
// builds a fresh QueryFixture per row.
class TestSlipQueries : public QObject {
    Q_OBJECT
private slots:
    // Checks the start state the other tests assume: slip-number order (rbb1), grouping by goods
    // (rb2) with DBGrid9 shown and DBGrid8 hidden, the summary date buttons hidden, the panel
    // captions, every grid's columns and the DemoDM query behind each grid.
    void pagesControlsAndStartState()
    {
        QueryFixture f;
        TFormmain &w = f.window();
        QVERIFY(w.ComboBox7->isEditable());
        QVERIFY(w.rbb1->isChecked());
        QVERIFY(!w.rbb2->isChecked());
        QVERIFY(w.rb2->isChecked());
        QVERIFY(w.rb3->isChecked());
        QVERIFY(w.GroupBox12->isHidden());
        QVERIFY(w.BitBtn16->isHidden());
        QVERIFY(w.DBGrid8->isHidden());
        QVERIFY(!w.DBGrid9->isHidden());
        QVERIFY(w.BitBtn24->isHidden());
        QVERIFY(w.BitBtn25->isHidden());
        QVERIFY(w.Label59->styleSheet().contains(QStringLiteral("red")));
        const QStringList captions{"总数量", "", "总金额", "", "折扣后总金额", ""};
        // All three bars share the same six panels, and panel 0 is 140 pixels wide.
        for (PanelBar *bar : {w.sb2, w.sb3, w.sb4}) {
            QStringList shown;
            for (int i = 0; i < bar->panelCount(); ++i)
                shown << bar->panelText(i);
            QCOMPARE(shown, captions);
            QCOMPARE(bar->findChild<QLabel *>(bar->objectName() + "_panel0")->width(), 140);
        }
        // A column without a field shows as "(title)", e.g. "(序号)", the row number column; other
        // columns show as "field:title".
        auto titles = [](const KqrGrid *grid) {
            QStringList all;
            for (const GridColumn &column : grid->columns())
                all << (column.field.isEmpty() ? "(" + column.title + ")" : column.field + ":" + column.title);
            return all;
        };
        QCOMPARE(titles(w.DBGrid2),
                 QStringList({"(序号)", "djh:自动单据号", "khmc:客户名称", "khdh:客户电话", "zbh:桌号", "spmc:商品名称",
                              "spzjh:商品编号/助记符", "sl:数量", "dw:单位", "dj:单价", "je:金额", "zhdj:折后单价",
                              "zkhje:折后金额", "sj:日期", "jsr:收银员", "skfs:收款方式", "sgdh:手工单号"}));
        QCOMPARE(titles(w.DBGrid3),
                 QStringList({"(序号)", "djh:自动单据号", "khmc:客户名称", "khdh:客户电话", "zbh:桌号", "zsl:数量",
                              "zje:金额", "zkhje:折后金额", "skfs:收款方式", "ssje:实收金额", "zlje:找零金额", "drq:日期",
                              "jsr:收银员", "sgdh:手工单号", "bzsm:备注说明"}));
        QCOMPARE(titles(w.DBGrid4),
                 QStringList({"djh:单据号", "khmc:客户名称", "khdh:客户电话", "spmc:商品名称", "spzjh:商品编号/助记符",
                              "zbh:桌号", "sl:数量", "dw:单位", "dj:单价", "je:金额", "zhdj:折后单价",
                              "zkhje:折扣后金额", "sj:日期", "jsr:收银员"}));
        QCOMPARE(titles(w.DBGrid8),
                 QStringList({"khmc:客户名称", "expr1001:总数量", "expr1002:总金额", "expr1003:折扣后总金额"}));
        QCOMPARE(titles(w.DBGrid9),
                 QStringList({"spmc:商品名称", "expr1001:总数量", "expr1002:总金额", "expr1003:折扣后总金额"}));
        // The detail grid and the summary's lower grid both show qdjcx, so a summary query or a
        // summary row click changes what the detail grid holds. Likewise both analysis grids show
        // qfx, one per grouping.
        QCOMPARE(w.DBGrid2->query(), DemoDM->qdjcx);
        QCOMPARE(w.DBGrid4->query(), DemoDM->qdjcx);
        QCOMPARE(w.DBGrid3->query(), DemoDM->qdjhz);
        QCOMPARE(w.DBGrid8->query(), DemoDM->qfx);
        QCOMPARE(w.DBGrid9->query(), DemoDM->qfx);
    }

    // --- detail query ---

    void detailTotals_data()
    {
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<QStringList>("panels");
        QTest::newRow("three lines") << "" << QStringList{"1", "2", "3"} << QStringList{"6.5", "64.5", "59.05"};
        // A customer nothing matches leaves qdjcx open with no rows, and the panels show 0 instead
        // of keeping older totals.
        QTest::newRow("no matching line") << "无此客户" << QStringList{} << QStringList{"0", "0", "0"};
    }

    // Edit12 is the detail customer filter and BitBtn14 the detail query button. The rows of
    // DemoDM->qdjcx must match the grid's rows, and its panel values must match the sums traced in
    // storeThreeLines.
    void detailTotals()
    {
        QFETCH(QString, customer);
        QFETCH(QStringList, tags);
        QFETCH(QStringList, panels);
        QueryFixture f;
        TFormmain &w = f.window();
        storeThreeLines(f);
        w.Edit12->setText(customer);
        w.BitBtn14->click();
        QCOMPARE(f.prompts.texts(), QStringList{});
        QVERIFY(DemoDM->qdjcx->isOpen());
        QCOMPARE(QueryFixture::values(DemoDM->qdjcx, "bz"), tags);
        QCOMPARE(w.DBGrid2->model()->rowCount(), tags.size());
        QCOMPARE(QueryFixture::panels(w.sb2), panels);
    }

    // Many lines through the grid: every shown cell of a sample of rows and
    // the totals agree with the sqlite3 shell on the same file.
    void detailGridAndTotalsAgreeWithTheDatabaseShell()
    {
        QueryFixture f;
        TFormmain &w = f.window();
        // Builds 5000 lines in one statement. i / 5 gives 1000 slip numbers of five lines each.
        // Customers cycle through 37 values and goods through 211, dates cover 300 days, and
        // quantity runs from 1 to 4 with amount 12.5 × quantity. Discounted amounts get 0.01 × (i
        // % 7) extra, so the sums carry cents. exec must report a positive result.
        QVERIFY(f.data.exec(QStringLiteral(
                    "insert into x_djmxb(djh,khmc,khzjh,khdh,drq,jsr,spmc,spzjh,dw,dj,sl,je,zkhje,zhdj,sgdh,skfs,sj) "
                    "with recursive n(i) as (select 0 union all select i + 1 from n where i < 4999) "
                    "select '20250101' || substr('00000' || (i / 5), -5), '客户' || (i % 37), 'KH' || (i % 37), "
                    "'138' || (i % 37), date('2025-01-01', '+' || (i % 300) || ' days'), '王收银', "
                    "'商品' || (i % 211), 'SP' || (i % 211), '盒', 12.5, 1 + i % 4, 12.5 * (1 + i % 4), "
                    "11.25 * (1 + i % 4) + 0.01 * (i % 7), 11.25, substr('000' || (i % 90), -3), "
                    "case i % 3 when 0 then '现金' when 1 then '微信' else '支付宝' end, "
                    "date('2025-01-01', '+' || (i % 300) || ' days') || ' 10:00:00' from n")) > 0);
        // rbb1 orders lines by slip number; the shell sorts by djh and then iid so its rows line
        // up with the grid's rows.
        w.rbb1->setChecked(true);
        w.BitBtn14->click();
        QCOMPARE(f.prompts.texts(), QStringList{});

        const QAbstractItemModel *grid = w.DBGrid2->model();
        // Only columns with a field are asked of the shell, so shell field c is shown in grid
        // column c + 1, after the row number column.
        QStringList fields;
        for (const GridColumn &column : w.DBGrid2->columns())
            if (!column.field.isEmpty())
                fields << column.field;
        const QStringList shell = shellRows(
            QStringLiteral("select %1 from x_djmxb order by djh, iid").arg(fields.join(QLatin1Char(','))));
        QCOMPARE(grid->rowCount(), shell.size());
        // Samples every 97th row: rows 0, 97, 194 and so on up to 4947, 52 rows in all.
        for (int row = 0; row < shell.size(); row += 97) {
            const QStringList expected = shell.at(row).split(QLatin1Char('|'));
            QCOMPARE(grid->index(row, 0).data().toString(), QString::number(row + 1));
            for (int c = 0; c < fields.size(); ++c) {
                const QString shown = grid->index(row, c + 1).data().toString();
                bool number = false;
                const double value = expected.at(c).toDouble(&number);
                // Numeric cells are compared by value, since the grid may format numbers
                // differently from the shell. djh and sgdh stay text because they are digit
                // strings with meaningful zeros: sgdh '007' read as a number would become 7.
                if (number && fields.at(c) != QLatin1String("djh") && fields.at(c) != QLatin1String("sgdh"))
                    QCOMPARE(shown.toDouble(), value);
                else
                    QCOMPARE(shown, expected.at(c));
            }
        }
        // No filter is set, so the panels must equal the sums over the whole table, compared as
        // numbers.
        const QStringList sums =
            shellRows(QStringLiteral("select sum(sl), sum(je), sum(zkhje) from x_djmxb")).constFirst().split(QLatin1Char('|'));
        const QStringList panels = QueryFixture::panels(w.sb2);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(panels.at(i).toDouble(), sums.at(i).toDouble());
    }

    void detailFilters_data()
    {
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("goods");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("payment");
        QTest::addColumn<QStringList>("tags");
        // Without filters, lines come by slip number, so D to G (20240106…) come before C
        // (20240107…).
        QTest::newRow("no filter, in slip-number order")
            << "" << "" << "" << "" << "" << "所有" << QStringList{"A", "B", "D", "E", "F", "G", "C", "H"};
        // The number filter matches the start of the slip number (A, B) and also of the manual
        // number (C's 20240105-9).
        QTest::newRow("slips of a day and a manual number starting with it")
            << "" << "20240105" << "" << "" << "" << "所有" << QStringList{"A", "B", "C"};
        // The customer filter matches the start of the name, and the next row shows it also
        // matches the customer code.
        QTest::newRow("customer name from its start") << "张" << "" << "" << "" << "" << "所有" << QStringList{"A"};
        QTest::newRow("customer code") << "LS" << "" << "" << "" << "" << "所有" << QStringList{"B"};
        // Goods text matches the start of the name (D), code (E) or model (F); G, with GM only in
        // the middle of all three, is left out.
        QTest::newRow("goods by name, code or model, from the start")
            << "" << "" << "GM" << "" << "" << "所有" << QStringList{"D", "E", "F"};
        QTest::newRow("cash only") << "" << "" << "" << "" << "" << "现金"
                                   << QStringList{"A", "D", "E", "F", "G", "H"};
        // An empty payment text is a filter of its own, keeping only C, whose payment is empty,
        // rather than meaning no limit.
        QTest::newRow("empty payment: lines without one") << "" << "" << "" << "" << "" << "" << QStringList{"C"};
        QTest::newRow("only a start date") << "" << "" << "" << "2024-01-07" << "" << "所有" << QStringList{"C", "H"};
        // Both dates are inclusive: the 2024-01-06 lines stay with an end date of 2024-01-06,
        // although every line is stored at 10:00 on its day.
        QTest::newRow("end day included")
            << "" << "" << "" << "2024-01-05" << "2024-01-06" << "所有" << QStringList{"A", "B", "D", "E", "F", "G"};
        QTest::newRow("only an end date") << "" << "" << "" << "" << "2024-01-05" << "所有" << QStringList{"A", "B"};
        // 2024010 is a prefix of every slip number here, so the other three filters decide, and
        // they leave D, E and F.
        QTest::newRow("all filters") << "" << "2024010" << "GM" << "2024-01-06" << "2024-01-06" << "现金"
                                     << QStringList{"D", "E", "F"};
    }

    // Edit11 is the number filter, Edit13 the goods filter and ComboBox7 the payment filter;
    // ComboBox7 is editable, so its edit text can be any value, including empty.
    void detailFilters()
    {
        QFETCH(QString, customer);
        QFETCH(QString, number);
        QFETCH(QString, goods);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, payment);
        QFETCH(QStringList, tags);
        QueryFixture f;
        TFormmain &w = f.window();
        storeFilterLines(f);
        w.Edit12->setText(customer);
        w.Edit11->setText(number);
        w.Edit13->setText(goods);
        w.Edit14->setText(from);
        w.Edit15->setText(to);
        w.ComboBox7->setEditText(payment);
        w.BitBtn14->click();
        QCOMPARE(f.prompts.texts(), QStringList{});
        QCOMPARE(QueryFixture::values(DemoDM->qdjcx, "bz"), tags);
        // Every stored line has quantity 1, so the quantity panel must show the number of lines
        // kept.
        QCOMPARE(w.sb2->panelText(1), QString::number(tags.size()));
    }

    void dateThatDoesNotConvert_data()
    {
        QTest::addColumn<QString>("page");
        QTest::newRow("detail start") << "Edit14";
        QTest::newRow("detail end") << "Edit15";
        QTest::newRow("summary start") << "Edit19";
        QTest::newRow("summary end") << "Edit20";
    }

    // Runs a valid query first, then one with month 13. The query must be refused with the date
    // prompt. The query and its grid must end up empty, while the panels keep their values from
    // the valid run. For the summary, the lower lines in qdjcx must also stay as they were.
    void dateThatDoesNotConvert()
    {
        QFETCH(QString, page);
        QueryFixture f;
        TFormmain &w = f.window();
        storeTwoSlips(f);
        // Detail date edits go with BitBtn14, sb2 and qdjcx; summary date edits go with BitBtn20,
        // sb3 and qdjhz.
        const bool detail = page == "Edit14" || page == "Edit15";
        QAbstractButton *query = detail ? w.BitBtn14 : w.BitBtn20;
        PanelBar *bar = detail ? w.sb2 : w.sb3;
        Query *built = detail ? DemoDM->qdjcx : DemoDM->qdjhz;
        query->click();
        const QStringList panelsBefore = QueryFixture::panels(bar);
        const QStringList linesBefore = QueryFixture::values(DemoDM->qdjcx, "bz");
        QVERIFY(built->recordCount() > 0);

        w.findChild<QLineEdit *>(page)->setText("2024-13-01");
        query->click();
        QCOMPARE(f.prompts.texts(), QStringList{"'2024-13-01' is not a valid date"});
        QVERIFY(!built->isOpen());
        QCOMPARE((detail ? w.DBGrid2 : w.DBGrid3)->model()->rowCount(), 0);
        QCOMPARE(QueryFixture::panels(bar), panelsBefore);
        if (!detail)
            QCOMPARE(QueryFixture::values(DemoDM->qdjcx, "bz"), linesBefore);
    }

    // rbb2 orders the detail by goods name. The two b lines come out b1 then b2, the order they
    // were stored, although b2 has the smaller slip number. The summary stays in slip-number order
    // under rbb2, and rbb1 brings back slip-number order, where b2 (…000000) is first.
    void goodsNameOrdersDetailOnly()
    {
        QueryFixture f;
        TFormmain &w = f.window();
        f.store({.tag = "b1", .djh = "20240105000001", .drq = "2024-01-05", .spmc = "b"});
        f.store({.tag = "a", .djh = "20240105000002", .drq = "2024-01-05", .spmc = "a"});
        f.store({.tag = "b2", .djh = "20240105000000", .drq = "2024-01-05", .spmc = "b"});
        f.store({.tag = "c", .djh = "20240105000003", .drq = "2024-01-05", .spmc = "c"});
        for (const char *djh : {"20240105000003", "20240105000001", "20240105000002"})
            f.store(StoredHeader{.djh = djh, .drq = "2024-01-05"});
        w.rbb2->setChecked(true);
        w.BitBtn14->click();
        QCOMPARE(QueryFixture::values(DemoDM->qdjcx, "bz"), QStringList({"a", "b1", "b2", "c"}));
        w.BitBtn20->click();
        QCOMPARE(QueryFixture::values(DemoDM->qdjhz, "djh"),
                 QStringList({"20240105000001", "20240105000002", "20240105000003"}));
        w.rbb1->setChecked(true);
        w.BitBtn14->click();
        QCOMPARE(QueryFixture::values(DemoDM->qdjcx, "bz"), QStringList({"b2", "b1", "a", "c"}));
    }

    // Opening the page runs the detail query; clicking row 2 must set the global SelectedRowId to
    // that line's iid.
    void detailCellClickRemembersLine()
    {
        QueryFixture f;
        TFormmain &w = f.window();
        storeThreeLines(f);
        f.openPage(w.TabSheet2);
        QCOMPARE(f.prompts.texts(), QStringList{}); // the page ran its query
        QCOMPARE(DemoDM->qdjcx->recordCount(), 3);
        f.clickRow(w.DBGrid2, 2);
        QCOMPARE(SelectedRowId, DemoDM->qdjcx->value(2, "iid").toInt());
    }

    // --- summary query ---

    void summaryShowsFirstSlipsLines()
    {
        QueryFixture f;
        TFormmain &w = f.window();
        storeTwoSlips(f);
        f.openPage(w.TabSheet3);
        w.BitBtn20->click();
        QCOMPARE(f.prompts.texts(), QStringList{});
        QCOMPARE(QueryFixture::values(DemoDM->qdjhz, "djh"), QStringList({"20240105000001", "20240105000002"}));
        QCOMPARE(QueryFixture::values(DemoDM->qdjcx, "bz"), QStringList({"x1", "x2"}));
        QCOMPARE(w.DBGrid4->model()->rowCount(), 2);
        QCOMPARE(QueryFixture::panels(w.sb3), QStringList({"4.5", "42.5", "40.05"}));

        SelectedRowId = 4242;
        f.clickRow(w.DBGrid3, 1);
        QCOMPARE(QueryFixture::values(DemoDM->qdjcx, "bz"), QStringList{"y1"});
        QCOMPARE(SelectedRowId, 4242);
        QCOMPARE(QueryFixture::panels(w.sb3), QStringList({"4.5", "42.5", "40.05"}));

        w.Edit17->setText("无此客户");
        w.BitBtn20->click();
        QVERIFY(DemoDM->qdjhz->isEmpty());
        QVERIFY(DemoDM->qdjcx->isOpen());
        QCOMPARE(w.DBGrid4->model()->rowCount(), 0);
        QCOMPARE(QueryFixture::panels(w.sb3), QStringList({"0", "0", "0"}));
    }

    void summaryFilters_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("payment");
        QTest::addColumn<QStringList>("slips");
        // Headers are stored as …07, …05, …06, so an all-pass filter must return them sorted by
        // slip number.
        QTest::newRow("all") << "" << "" << "" << "所有" << QStringList{"20240105000001", "20240106000001", "20240107000001"};
        QTest::newRow("slip number prefix") << "20240106" << "" << "" << "所有" << QStringList{"20240106000001"};
        // Q7 matches none of the slip numbers, only the manual number of the 01-07 header.
        QTest::newRow("manual number") << "Q7" << "" << "" << "所有" << QStringList{"20240107000001"};
        QTest::newRow("one day") << "" << "2024-01-06" << "2024-01-06" << "所有" << QStringList{"20240106000001"};
        QTest::newRow("payment") << "" << "" << "" << "微信" << QStringList{"20240107000001"};
    }

    // The payment methods are inserted and the boxes refilled so that ComboBox8 has a 微信 entry.
    // The comparison that follows confirms the box accepted the text before the query runs.
    void summaryFilters()
    {
        QFETCH(QString, number);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, payment);
        QFETCH(QStringList, slips);
        QueryFixture f;
        TFormmain &w = f.window();
        f.data.exec("insert into x_skfsb(skfs) values('现金'),('微信')");
        refillPaymentMethodBoxes(w);
        f.store(StoredHeader{.djh = "20240107000001", .drq = "2024-01-07", .skfs = "微信", .sgdh = "Q7"});
        f.store(StoredHeader{.djh = "20240105000001", .drq = "2024-01-05", .sgdh = "001"});
        f.store(StoredHeader{.djh = "20240106000001", .drq = "2024-01-06", .sgdh = "001"});
        w.Edit16->setText(number);
        w.Edit19->setText(from);
        w.Edit20->setText(to);
        w.ComboBox8->setCurrentText(payment);
        QCOMPARE(w.ComboBox8->currentText(), payment);
        w.BitBtn20->click();
        QCOMPARE(f.prompts.texts(), QStringList{});
        QCOMPARE(QueryFixture::values(DemoDM->qdjhz, "djh"), slips);
    }

    // --- loading a stored slip into the entry ---

    void modifyLoadsStoredSlip_data()
    {
        QTest::addColumn<QString>("customer");
        QTest::newRow("with a customer") << "张三";
        QTest::newRow("without a customer") << "";
    }

    // BitBtn15 loads the slip of the current detail line into the entry page. It copies that
    // slip's lines into x_djmxlsb, switches to TabSheet1 and fills the entry fields from the line
    // and header literals that store writes. Totals become 2 + 1.5 = 3.5, 24.5 + 10 = 34.5 and
    // 22.05 + 10 = 32.05.
    void modifyLoadsStoredSlip()
    {
        QFETCH(QString, customer);
        QueryFixture f;
        TFormmain &w = f.window();
        const QString slip = "20240105000007";
        f.store({.tag = "1", .djh = slip, .drq = "2024-01-05", .khmc = customer, .sl = 2, .je = 24.5, .zkhje = 22.05,
                 .skfs = "微信", .sgdh = "007", .iid = 41});
        f.store({.tag = "2", .djh = slip, .drq = "2024-01-05", .khmc = customer, .sl = 1.5, .je = 10, .zkhje = 10,
                 .skfs = "微信", .sgdh = "007", .iid = 42});
        f.store({.tag = "other", .djh = "20240105000008", .drq = "2024-01-05", .iid = 43});
        f.store(StoredHeader{.djh = slip, .drq = "2024-01-05", .khmc = customer, .skfs = "微信", .sgdh = "007"});
        // cbb2 starts in the state opposite to the one loading should give, so the comparison
        // below only passes if loading sets it.
        w.cbb2->setChecked(customer.isEmpty()); // the other way, so that loading switches it

        f.openPage(w.TabSheet2);
        // Opening the page runs the query, and the current line is then the first, so the slip
        // loaded is …007, not the slip of the line tagged other.
        QCOMPARE(QueryFixture::values(DemoDM->qdjcx, "bz"), QStringList({"1", "2", "other"}));
        w.BitBtn15->click();

        QCOMPARE(f.prompts.texts(), QStringList{});
        QCOMPARE(w.pg1->currentWidget(), w.TabSheet1);
        QCOMPARE(w.Edit2->text(), slip);
        // Only ids 41 and 42 are copied, so lines of other slips are not taken along.
        QCOMPARE(f.column("select iid from x_djmxlsb order by iid"), QStringList({"41", "42"}));
        QCOMPARE(QueryFixture::values(DemoDM->qsplsb, "iid"), QStringList({"41", "42"}));
        QCOMPARE(w.Edit1->text(), QString("2024-01-05"));
        QCOMPARE(w.Edit3->text(), customer);
        QCOMPARE(w.Edit4->text(), QString("13800000000"));
        QCOMPARE(w.Edit5->text(), QString("北京"));
        QCOMPARE(w.ComboBox2->currentText(), QString("王五"));
        QCOMPARE(w.Edit33->text(), QString("007"));
        QCOMPARE(w.cbb2->isChecked(), !customer.isEmpty());
        // The customer edit is enabled exactly when the loaded slip has a customer.
        QCOMPARE(w.Edit3->isEnabled(), !customer.isEmpty());
        QCOMPARE(w.ComboBox4->currentText(), QString("赵六"));
        QCOMPARE(w.ComboBox5->currentText(), QString("微信"));
        QCOMPARE(w.Edit37->text(), QString("100"));
        QCOMPARE(w.Edit38->text(), QString("67.95"));
        QCOMPARE(w.ebzsm->text(), QString("少冰"));
        QCOMPARE(w.cbzh->currentText(), QString("A3"));
        QCOMPARE(f.totalsPanels(), QStringList({"3.5", "34.5", "32.05"}));
    }

    void modifyTakesTheCurrentLinesSlip()
    {
        QueryFixture f;
        TFormmain &w = f.window();
        storeThreeLines(f);
        w.BitBtn14->click();
        // Position 2 is the third line, tag 3, the only line of slip …002, so the modify button
        // must load that slip with totals 3, 30 and 27.
        DemoDM->qdjcx->setRecNo(2);
        w.BitBtn15->click();
        QCOMPARE(w.Edit2->text(), QString("20240105000002"));
        QCOMPARE(f.column("select bz from x_djmxlsb order by iid"), QStringList{"3"});
        QCOMPARE(f.totalsPanels(), QStringList({"3", "30", "27"}));
    }

    // --- rights and silent stops ---

    void refusedRights_data()
    {
        QTest::addColumn<QString>("clicked");
        QTest::addColumn<QString>("rights");
        QTest::newRow("modify with 查询 only") << "BitBtn15" << "查询";
        QTest::newRow("detail export with 查询 only") << "BitBtn17" << "查询";
        QTest::newRow("summary export with 查询 only") << "BitBtn23" << "查询";
        QTest::newRow("lower export with 查询 only") << "BitBtn68" << "查询";
        QTest::newRow("analysis export with 查询 only") << "BitBtn33" << "查询";
        QTest::newRow("detail query without 查询") << "BitBtn14" << "明细汇总及导出\n修改删除";
        QTest::newRow("summary query without 查询") << "BitBtn20" << "明细汇总及导出\n修改删除";
        QTest::newRow("analysis without 查询") << "BitBtn32" << "明细汇总及导出\n修改删除";
        QTest::newRow("announcer: empty rights list") << "BitBtn14" << "";
    }

    // Runs all three queries with full rights and keeps their results. It then changes the filters
    // so that any query that does run would give different rows, and clears the prompts. After the
    // rights change, a click must raise only the refusal prompt and change no query, panel,
    // temporary line or slip number.
    void refusedRights()
    {
        QFETCH(QString, clicked);
        QFETCH(QString, rights);
        QueryFixture f;
        TFormmain &w = f.window();
        storeTwoSlips(f);
        storeSales(f);
        w.Edit34->setText("2024-03-01");
        w.Edit35->setText("2024-03-03");
        w.BitBtn14->click();
        w.BitBtn20->click();
        w.BitBtn32->click();
        const QStringList lines = QueryFixture::values(DemoDM->qdjcx, "iid");
        const int headers = DemoDM->qdjhz->recordCount();
        const int groups = DemoDM->qfx->recordCount();
        const QList<QStringList> panels{QueryFixture::panels(w.sb2), QueryFixture::panels(w.sb3),
                                        QueryFixture::panels(w.sb4)};
        w.Edit12->setText("无此客户");
        w.Edit17->setText("无此客户");
        w.Edit34->setText("2030-01-01");
        w.Edit35->setText("2030-01-31");
        f.prompts.clear();

        f.setRights(rights);
        button(w, clicked)->click();
        QCOMPARE(f.prompts.texts(), QStringList{"您没有此权限！"});
        QCOMPARE(QueryFixture::values(DemoDM->qdjcx, "iid"), lines);
        QCOMPARE(DemoDM->qdjhz->recordCount(), headers);
        QCOMPARE(DemoDM->qfx->recordCount(), groups);
        QCOMPARE((QList<QStringList>{QueryFixture::panels(w.sb2), QueryFixture::panels(w.sb3),
                                     QueryFixture::panels(w.sb4)}),
                 panels);
        QCOMPARE(f.data.scalar("select count(*) from x_djmxlsb").toInt(), 0);
        QVERIFY(w.Edit2->text() != "20240105000001");
    }

    // Each action button is tried both before any query ran (closed lists) and after queries that
    // matched nothing (open, empty lists).
    void closedOrEmptyListsStopSilently_data()
    {
        QTest::addColumn<QString>("clicked");
        QTest::addColumn<bool>("emptyNotClosed");
        for (const char *name : {"BitBtn15", "BitBtn17", "BitBtn23", "BitBtn68", "BitBtn33"}) {
            QTest::addRow("%s, closed list", name) << name << false;
            QTest::addRow("%s, empty list", name) << name << true;
        }
    }

    void closedOrEmptyListsStopSilently()
    {
        QFETCH(QString, clicked);
        QFETCH(bool, emptyNotClosed);
        QueryFixture f;
        TFormmain &w = f.window();
        // No rows are stored, so detail and summary come back empty, and the 2030 range leaves the
        // analysis empty too.
        if (emptyNotClosed) {
            w.Edit34->setText("2030-01-01");
            w.Edit35->setText("2030-01-31");
            w.BitBtn14->click();
            w.BitBtn20->click();
            w.BitBtn32->click();
            QVERIFY(DemoDM->qdjcx->isOpen() && DemoDM->qdjhz->isOpen() && DemoDM->qfx->isOpen());
        }
        const QString number = w.Edit2->text();
        // A sentinel value: grid clicks that found a line would overwrite it.
        SelectedRowId = 4242;
        button(w, clicked)->click();
        // cellClicked is called directly because an empty grid has no cell to click with the
        // mouse.
        w.DBGrid2->cellClicked();
        w.DBGrid3->cellClicked();
        QCOMPARE(f.prompts.shown().size(), 0);
        QCOMPARE(w.Edit2->text(), number);
        QCOMPARE(SelectedRowId, 4242);
        // The actions must not open or close qdjcx: it stays closed in the first case and open in
        // the second.
        QCOMPARE(DemoDM->qdjcx->isOpen(), emptyNotClosed);
    }

    // --- exports ---

    void exportsWriteTheirGrids_data()
    {
        QTest::addColumn<QString>("clicked");
        QTest::addColumn<QString>("firstTitle");
        QTest::addColumn<QString>("secondTitle");
        QTest::addColumn<QStringList>("firstColumn");
        // The lower grid DBGrid4 and the goods grid DBGrid9 are written from their first column.
        // The detail and summary grids skip the row number column, so the sheet's column 0 stays
        // empty and the slip number lands in column 1.
        QTest::newRow("lower lines from column 0")
            << "BitBtn68" << "单据号" << "客户名称" << QStringList{"20240105000001", "20240105000001"};
        // With number filter 2024010 only the three January lines of storeTwoSlips match; the
        // sales lines have 202402… and 202403… slip numbers.
        QTest::newRow("detail from column 1") << "BitBtn17" << "" << "自动单据号" << QStringList{"", "", ""};
        QTest::newRow("summary from column 1") << "BitBtn23" << "" << "自动单据号" << QStringList{"", ""};
        QTest::newRow("analysis by goods from column 0") << "BitBtn33" << "商品名称" << "总数量"
                                                         << QStringList{"可乐", "可乐", "雪碧"};
    }

    void exportsWriteTheirGrids()
    {
        QFETCH(QString, clicked);
        QFETCH(QString, firstTitle);
        QFETCH(QString, secondTitle);
        QFETCH(QStringList, firstColumn);
        QueryFixture f;
        TFormmain &w = f.window();
        storeTwoSlips(f);
        storeSales(f);
        w.Edit11->setText("2024010");
        w.Edit34->setText("2024-03-01");
        w.Edit35->setText("2024-03-03");
        // Runs the query behind the grid each button exports: BitBtn14 for detail, BitBtn32 for
        // analysis, and BitBtn20 for both the summary and its lower lines.
        if (clicked == "BitBtn17")
            w.BitBtn14->click();
        else if (clicked == "BitBtn33")
            w.BitBtn32->click();
        else
            w.BitBtn20->click();

        const QString path = exportToNewFile(f.prompts, f.data.folder(), button(w, clicked));
        QVERIFY(!path.isEmpty());
        QCOMPARE(f.prompts.messages(), QStringList{"数据导出完毕！"});
        const QJsonObject sheet = readXlsBack(path);
        // One title row plus one row per record.
        QCOMPARE(sheet["nrows"].toInt(), firstColumn.size() + 1);
        auto text = [&](int row, int column) { return xlsCell(sheet, row, column).at(1).toString(); };
        QCOMPARE(text(0, 0), firstTitle);
        QCOMPARE(text(0, 1), secondTitle);
        for (int row = 0; row < firstColumn.size(); ++row)
            QCOMPARE(text(row + 1, 0), firstColumn.at(row));
        // For detail and summary, the first record's slip number is checked in sheet column 1 to
        // confirm the one-column shift.
        if (clicked == "BitBtn17" || clicked == "BitBtn23")
            QCOMPARE(text(1, 1), QString("20240105000001"));
    }

    // --- sales analysis ---

    void analysis_data()
    {
        QTest::addColumn<bool>("byCustomer");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("panels");
        // The customer row for lines without a customer comes first with an empty group cell; the
        // sums are traced in storeSales.
        QTest::newRow("by customer, lines without one on their own row")
            << true << "2024-03-01" << "2024-03-03" << QStringList{"|1|3.5|3", "张三|5|15|14.1", "李四|1|3|3"}
            << QStringList{"7", "21.5", "20.1"};
        QTest::newRow("by goods, one name with two models on two rows")
            << false << "2024-03-01" << "2024-03-03"
            << QStringList{"可乐|听装|3|9|9", "可乐|瓶装|1|3.5|3", "雪碧||3|9|8.1"} << QStringList{"7", "21.5", "20.1"};
        QTest::newRow("one day") << false << "2024-03-02" << "2024-03-02" << QStringList{"雪碧||3|9|8.1"}
                                 << QStringList{"3", "9", "8.1"};
        // A start after the end is not refused: it simply finds no lines, and the panels show 0.
        QTest::newRow("start after end") << true << "2024-03-03" << "2024-03-01" << QStringList{}
                                         << QStringList{"0", "0", "0"};
        QTest::newRow("range without lines") << false << "2025-01-01" << "2025-12-31" << QStringList{}
                                             << QStringList{"0", "0", "0"};
    }

    // rb1 groups by customer into DBGrid8 on khmc, and rb2 groups by goods into DBGrid9 on spmc
    // and xhgg; Edit34 and Edit35 are the analysis dates.
    void analysis()
    {
        QFETCH(bool, byCustomer);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, panels);
        QueryFixture f;
        TFormmain &w = f.window();
        storeSales(f);
        (byCustomer ? w.rb1 : w.rb2)->setChecked(true);
        w.Edit34->setText(from);
        w.Edit35->setText(to);
        w.BitBtn32->click();
        QCOMPARE(f.prompts.texts(), QStringList{});
        QCOMPARE(analysisRows(byCustomer ? QStringList{"khmc"} : QStringList{"spmc", "xhgg"}), rows);
        KqrGrid *grid = byCustomer ? w.DBGrid8 : w.DBGrid9;
        QVERIFY(!grid->isHidden());
        QCOMPARE(grid->model()->rowCount(), rows.size());
        QCOMPARE(QueryFixture::panels(w.sb4), panels);
    }

    void analysisRefusals_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("message");
        // Either date left empty gives the empty-date prompt; a day that does not exist, such as
        // 2024-02-30, gives the format prompt.
        QTest::newRow("empty start") << "" << "2024-03-03" << "日期不能为空！";
        QTest::newRow("empty end") << "2024-03-01" << "" << "日期不能为空！";
        QTest::newRow("no such start day") << "2024-02-30" << "2024-03-03" << "日期格式不对！";
        QTest::newRow("no such end day") << "2024-03-01" << "2024-02-30" << "日期格式不对！";
    }

    // A valid analysis runs first; after the refused one, qfx rows and the panels must still be
    // those of the valid run.
    void analysisRefusals()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, message);
        QueryFixture f;
        TFormmain &w = f.window();
        storeSales(f);
        w.Edit34->setText("2024-03-01");
        w.Edit35->setText("2024-03-03");
        w.BitBtn32->click();
        const QStringList rows = analysisRows({"spmc", "xhgg"});
        const QStringList panels = QueryFixture::panels(w.sb4);
        QCOMPARE(rows.size(), 3);

        w.Edit34->setText(from);
        w.Edit35->setText(to);
        w.BitBtn32->click();
        QCOMPARE(f.prompts.texts(), QStringList{message});
        QCOMPARE(analysisRows({"spmc", "xhgg"}), rows);
        QCOMPARE(QueryFixture::panels(w.sb4), panels);
    }

    void otherGroupingEmptiesGridKeepsPanels()
    {
        QueryFixture f;
        TFormmain &w = f.window();
        storeSales(f);
        // The page is made current so isVisible reflects the grids themselves and not a hidden
        // page.
        f.openPage(w.TabSheet6);
        w.Edit34->setText("2024-03-01");
        w.Edit35->setText("2024-03-03");
        w.BitBtn32->click();
        const QStringList panels = QueryFixture::panels(w.sb4);
        QCOMPARE(w.DBGrid9->model()->rowCount(), 3);

        // A real click on the other grouping swaps the visible grid and closes qfx, so the newly
        // shown grid is empty. The panels keep the totals of the last query until the next click
        // of BitBtn32.
        QTest::mouseClick(w.rb1, Qt::LeftButton);
        QVERIFY(w.DBGrid8->isVisible());
        QVERIFY(!w.DBGrid9->isVisible());
        QVERIFY(!DemoDM->qfx->isOpen());
        QCOMPARE(w.DBGrid8->model()->rowCount(), 0);
        QCOMPARE(QueryFixture::panels(w.sb4), panels);

        w.BitBtn32->click();
        // By customer, the 1 to 3 March lines give three rows: no customer, 张三 and 李四.
        QCOMPARE(w.DBGrid8->model()->rowCount(), 3);
        QTest::mouseClick(w.rb2, Qt::LeftButton);
        QVERIFY(w.DBGrid9->isVisible());
        QVERIFY(!w.DBGrid8->isVisible());
        QCOMPARE(w.DBGrid9->model()->rowCount(), 0);
        QCOMPARE(QueryFixture::panels(w.sb4), panels);
    }

    // --- date buttons ---

    void dateButtons_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("dateButton");
        QTest::addColumn<QString>("next");
        // followsFocus says whether the date button shows when its edit gains focus: detail and
        // analysis buttons do, while the summary's stay hidden. next names the edit that should
        // get focus after a start date is picked.
        QTest::addColumn<bool>("followsFocus");
        QTest::newRow("detail start") << "TabSheet2" << "Edit14" << "BitBtn18" << "Edit15" << true;
        QTest::newRow("detail end") << "TabSheet2" << "Edit15" << "BitBtn19" << "" << true;
        QTest::newRow("summary start") << "TabSheet3" << "Edit19" << "BitBtn24" << "Edit20" << false;
        QTest::newRow("summary end") << "TabSheet3" << "Edit20" << "BitBtn25" << "" << false;
        QTest::newRow("analysis start") << "TabSheet6" << "Edit34" << "BitBtn34" << "Edit35" << true;
        QTest::newRow("analysis end") << "TabSheet6" << "Edit35" << "BitBtn35" << "" << true;
    }

    void dateButtons()
    {
        QFETCH(QString, page);
        QFETCH(QString, edit);
        QFETCH(QString, dateButton);
        QFETCH(QString, next);
        QFETCH(bool, followsFocus);
        QueryFixture f;
        TFormmain &w = f.window();
        f.openPage(w.findChild<QWidget *>(page));
        auto *dateEdit = w.findChild<QLineEdit *>(edit);
        QAbstractButton *picker = button(w, dateButton);
        dateEdit->setFocus(Qt::TabFocusReason);
        // QTRY_VERIFY retries until the focus change has been processed, since setFocus on a
        // widget in a freshly shown page may take effect only through the event loop.
        QTRY_VERIFY(dateEdit->hasFocus());
        QCOMPARE(picker->isVisible(), followsFocus);

        // The answer is registered before the click that opens the date dialog; it picks 5 January
        // 2024 and accepts.
        answerNextDialog<TBrDateForm>([](TBrDateForm &dialog) {
            dialog.Calendar->setSelectedDate(QDate(2024, 1, 5));
            dialog.accept();
        });
        picker->click();
        // The picked day is written as yyyy-MM-dd and the button hides again. For start edits,
        // focus then moves to the matching end edit.
        QCOMPARE(dateEdit->text(), QString("2024-01-05"));
        QVERIFY(!picker->isVisible());
        if (!next.isEmpty())
            QCOMPARE(w.focusWidget(), w.findChild<QWidget *>(next));
    }
};

// QTEST_MAIN builds the application object and runs every private slot; the moc include is needed
// because a Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestSlipQueries)
#include "tst_slipqueries.moc"
