/*
 * Tests StatementBuilder, which turns a customer's sales lines and receipts over a period into
 * x_cwmxb statement rows and an x_cwhzb summary row. Each test makes a Build: a fresh test
 * database, the AccountsData helper over it, and a RecordingProgress that logs every progress
 * report. accounts.load fills the database from short scripts, run performs a build, and
 * displayed, written and statementSummary read the result back. Further tests cover the prepared
 * insert, refused and failed builds leaving the earlier statement intact, row ids, staged rows per
 * connection, and timers and other writers running during a build.
 */
#include "accounts/PreparedStatement.h"
#include "accounts/StatementBuilder.h"
#include "core/DataMod.h"
#include "core/LongWork.h"
#include "platform/DateFormats.h"
#include "support/AccountsFixture.h"
#include "support/Waiting.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

namespace {

// Passed to every build as its date and to statementRows when rows are read back.
const QDate Today(2024, 4, 2);
// As the expected rows show, the builder appends this to the remark of a receipt that is listed
// after the subtotals.
const QString Suffix = StatementBuilder::DeferredRemark;

// Every report of a build as "position/maximum"; the report "20/100", while
// the build reads, may run what the other program does meanwhile.
class RecordingProgress final : public StatementProgress {
public:
    // A minimum is recorded only when it is not 0, so the usual entries read just
    // position/maximum, for example 20/100.
    void progress(int minimum, int maximum, int position) override
    {
        if (minimum != 0)
            seen << QStringLiteral("minimum %1").arg(minimum);
        seen << QStringLiteral("%1/%2").arg(position).arg(maximum);
        // std::exchange clears meanwhile before calling it, so the callback runs at most once even
        // if 20/100 is reported again.
        if (meanwhile && seen.last() == QStringLiteral("20/100"))
            std::exchange(meanwhile, nullptr)();
    }
    QStringList seen;
    std::function<void()> meanwhile;
};

// Lets the window paint on every report, as the statement window's bar
// does; the first report of the line count'th line runs what the other
// program does meanwhile.
class PulsingProgress final : public StatementProgress {
public:
    PulsingProgress(int lines, std::function<void()> meanwhile) : m_lines(lines), m_meanwhile(std::move(meanwhile)) {}
    // Fires the callback on the report of position 1 out of m_lines, clearing it first so it runs
    // only once.
    void progress(int, int maximum, int position) override
    {
        if (m_meanwhile && maximum == m_lines && position == 1)
            std::exchange(m_meanwhile, nullptr)();
        LongWork::pulse();
    }

private:
    int m_lines;
    std::function<void()> m_meanwhile;
};

// Members are built in declaration order, so db exists before accounts is built over it.
struct Build {
    TestDataModule db;
    AccountsData accounts{db};
    RecordingProgress progress;

    // Clears the log first, so seen holds only this build's reports. A fresh builder is made for
    // each call, with the date fixed to Today.
    StatementOutcome run(const QString &customer, const QString &start, const QString &end,
                         const QString &operatorName = QStringLiteral("王会计"))
    {
        progress.seen.clear();
        StatementBuilder builder(progress);
        return builder.build({customer, start, end, Today, operatorName});
    }
    // Rows a build left staged on the program's connection.
    int stagedRows() const
    {
        // Checks that the x_cwmxb_staging schema is attached before counting its table. When it is
        // not attached, the result is 0 rows.
        if (accounts.column(QStringLiteral("select name from pragma_database_list where name='x_cwmxb_staging'"))
                .isEmpty())
            return 0;
        return accounts.column(QStringLiteral("select count(*) from x_cwmxb_staging.x_cwmxb_staged")).value(0).toInt();
    }
    // displayed orders rows by pxdrq and then iid, while written orders by iid alone. The two
    // differ wherever rows were written out of display order.
    QStringList displayed() const { return accounts.statementRows(QStringLiteral("pxdrq, iid"), Today); }
    QStringList written() const { return accounts.statementRows(QStringLiteral("iid"), Today); }
};

// The worked example: three lines in January and March, a receipt in each
// of January, February and March, and a balance carried over.
const QStringList WorkedExample{
    "customer 张三 13800000000",
    "header 2023-12-15 500 500",
    "receipt 2023-12-20 300 old czy=002",
    "line 2024-01-05 A G1 120",
    "line 2024-01-20 B G2 80",
    "line 2024-03-10 C G1 200",
    "receipt 2024-01-25 150 R czy=001",
    "receipt 2024-02-15 50 R czy=",
    "receipt 2024-03-12 100 R czy=003",
};

} // namespace

class TestStatementBuilder : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { DateFormats::apply(); }

    // Each row gives the period, a script for accounts.load, the expected rows in display order
    // with fields separated by |, and the summary as opening/sold/paid/closing joined by /.
    void statements_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("summary");

        // The opening balance is 500 - 300 = 200, sales are 120 + 80 + 200 = 400, receipts are 150
        // + 50 + 100 = 300, and the closing balance is 200 + 400 - 300 = 300. The February receipt
        // falls in a month without sales, so it follows the subtotals, with a dot on its label and
        // Suffix on its remark.
        QTest::newRow("worked example") << "2024-01-01" << "2024-03-31" << WorkedExample
            << QStringList{"上期余额(欠款)|||500.00|300.00|200.00||T-3650",
                           "2024-01-05|A|G1|120.00||||2024-01-05",
                           "2024-01-20|B|G2|80.00||||2024-01-20",
                           "2024-01-25||客户付款||150.00||R|2024-01-25",
                           "小计|||200.00|150.00|||2024-01-31",
                           "2024-03-10|C|G1|200.00||||2024-03-10",
                           "2024-03-12||客户付款||100.00||R|2024-03-12",
                           "小计|||200.00|100.00|||2024-03-31",
                           "2024-02-15||客户付款.||50.00||R" + Suffix + "|T+3000",
                           "总计|||400.00|300.00|300.00||T+3640"}
            << "200.00/400.00/300.00/300.00";

        // The line after the period and the receipt carrying that bz remark are both left out,
        // even of the opening balance, so 80 carries through as the closing balance.
        QTest::newRow("no lines and no receipts") << "2024-01-01" << "2024-03-31"
            << QStringList{"header 2023-06-01 80 80", "line 2024-04-01 D G1 9", "receipt 2023-12-31 5 x bz=预收款"}
            << QStringList{"上期余额(欠款)|||80.00|0.00|80.00||T-3650",
                           "小计|||0.00|0.00|||2024-03-31",
                           "总计|||0.00|0.00|80.00||T+3640"}
            << "80.00/0.00/0.00/80.00";

        // With no sales, the receipts follow the single subtotal in receipt-number order rather
        // than by date: the one numbered ...001 comes before ...002. The closing balance is 80 -
        // 50 = 30.
        QTest::newRow("receipts only, by receipt number") << "2024-01-01" << "2024-03-31"
            << QStringList{"header 2023-06-01 80 80", "receipt 2024-02-10 30 b no=HK240101001000001",
                           "receipt 2024-01-05 20 a no=HK240101001000002"}
            << QStringList{"上期余额(欠款)|||80.00|0.00|80.00||T-3650",
                           "小计|||0.00|0.00|||2024-03-31",
                           "2024-02-10||客户付款||30.00||b|T+3635",
                           "2024-01-05||客户付款||20.00||a|T+3635",
                           "总计|||0.00|50.00|30.00||T+3640"}
            << "80.00/0.00/50.00/30.00";

        // February's and April's receipts join their sales months. January's and March's come
        // before the last sales month, so they follow the subtotals with Suffix. May's come after
        // it, so they follow without Suffix, ordered by number: HK2405 before HK2406. The last
        // subtotal carries the period's end.
        QTest::newRow("receipts outside the sales months") << "2024-01-01" << "2024-05-31"
            << QStringList{"line 2024-02-03 S1 G1 100", "line 2024-04-08 S2 G2 60",
                           "receipt 2024-01-10 5 jan no=HK2403",   "receipt 2024-03-05 7 mar no=HK2401",
                           "receipt 2024-02-20 40 feb no=HK2402",  "receipt 2024-04-25 10 apr no=HK2404",
                           "receipt 2024-05-01 2 may1 no=HK2406",  "receipt 2024-05-03 3 may3 no=HK2405"}
            << QStringList{"上期余额(欠款)|||0.00|0.00|0.00||T-3650",
                           "2024-02-03|S1|G1|100.00||||2024-02-03",
                           "2024-02-20||客户付款||40.00||feb|2024-02-20",
                           "小计|||100.00|40.00|||2024-02-29",
                           "2024-04-08|S2|G2|60.00||||2024-04-08",
                           "2024-04-25||客户付款||10.00||apr|2024-04-25",
                           "小计|||60.00|10.00|||2024-05-31",
                           "2024-01-10||客户付款.||5.00||jan" + Suffix + "|T+3000",
                           "2024-03-05||客户付款.||7.00||mar" + Suffix + "|T+3000",
                           "2024-05-03||客户付款||3.00||may3|T+3635",
                           "2024-05-01||客户付款||2.00||may1|T+3635",
                           "总计|||160.00|67.00|93.00||T+3640"}
            << "0.00/160.00/67.00/93.00";

        // Items before the start go into the opening balance, 30 - 12 = 18. Items after the end
        // are dropped. The last subtotal is dated on the end day rather than the month's end. The
        // closing balance is 18 + 120 - 17 = 121.
        QTest::newRow("period from the middle of a month") << "2024-01-15" << "2024-03-20"
            << QStringList{"header 2024-01-10 30 30", "line 2024-01-10 Z G9 30", "receipt 2024-01-10 12 early",
                           "line 2024-01-16 A G1 50", "line 2024-03-05 B G1 70", "line 2024-03-21 Y G1 1",
                           "receipt 2024-01-15 8 r1", "receipt 2024-03-20 9 r2", "receipt 2024-03-21 4 late"}
            << QStringList{"上期余额(欠款)|||30.00|12.00|18.00||T-3650",
                           "2024-01-15||客户付款||8.00||r1|2024-01-15",
                           "2024-01-16|A|G1|50.00||||2024-01-16",
                           "小计|||50.00|8.00|||2024-01-31",
                           "2024-03-05|B|G1|70.00||||2024-03-05",
                           "2024-03-20||客户付款||9.00||r2|2024-03-20",
                           "小计|||70.00|9.00|||2024-03-20",
                           "总计|||120.00|17.00|121.00||T+3640"}
            << "18.00/120.00/17.00/121.00";

        // Lines of one day sort by slip number and then by row, and that day's receipt follows
        // them. Each January gets its own subtotal.
        QTest::newRow("two Januaries, one day's lines by slip then row") << "2023-01-01" << "2024-01-31"
            << QStringList{"line 2023-01-10 B2 G2 20", "receipt 2023-01-10 15 same", "line 2023-01-10 A1 G1 10",
                           "line 2023-01-10 A1 G3 5", "line 2024-01-05 C1 G1 30"}
            << QStringList{"上期余额(欠款)|||0.00|0.00|0.00||T-3650",
                           "2023-01-10|A1|G1|10.00||||2023-01-10",
                           "2023-01-10|A1|G3|5.00||||2023-01-10",
                           "2023-01-10|B2|G2|20.00||||2023-01-10",
                           "2023-01-10||客户付款||15.00||same|2023-01-10",
                           "小计|||35.00|15.00|||2023-01-31",
                           "2024-01-05|C1|G1|30.00||||2024-01-05",
                           "小计|||30.00|0.00|||2024-01-31",
                           "总计|||65.00|15.00|50.00||T+3640"}
            << "0.00/65.00/15.00/50.00";

        // Receipts with that bz remark and rows of another customer (c=) are left out. Paying 25
        // against sales of 10 gives a closing balance of -15.
        QTest::newRow("other flags and customers left out, paid more than sold") << "2024-01-01" << "2024-03-31"
            << QStringList{"line 2024-02-01 A G1 10", "receipt 2024-02-02 25 pay", "receipt 2024-02-03 99 x bz=预收款",
                           "receipt 2024-02-04 7 y c=李四", "line 2024-02-05 L G1 70 c=李四"}
            << QStringList{"上期余额(欠款)|||0.00|0.00|0.00||T-3650",
                           "2024-02-01|A|G1|10.00||||2024-02-01",
                           "2024-02-02||客户付款||25.00||pay|2024-02-02",
                           "小计|||10.00|25.00|||2024-03-31",
                           "总计|||10.00|25.00|-15.00||T+3640"}
            << "0.00/10.00/25.00/-15.00";

        // The opening balance uses the header's second amount, 90, not the 100 before it.
        QTest::newRow("slips before the period count after discount") << "2024-01-01" << "2024-03-31"
            << QStringList{"header 2023-12-01 100 90"}
            << QStringList{"上期余额(欠款)|||90.00|0.00|90.00||T-3650",
                           "小计|||0.00|0.00|||2024-03-31",
                           "总计|||0.00|0.00|90.00||T+3640"}
            << "90.00/0.00/0.00/90.00";

        // For a period this far back, the opening-balance row is displayed after the month rows
        // instead of first.
        QTest::newRow("sales more than ten years back") << "2013-05-01" << "2013-06-30"
            << QStringList{"line 2013-05-10 A G1 40", "line 2013-06-15 B G1 60", "receipt 2013-06-20 25 r"}
            << QStringList{"2013-05-10|A|G1|40.00||||2013-05-10",
                           "小计|||40.00|0.00|||2013-05-31",
                           "2013-06-15|B|G1|60.00||||2013-06-15",
                           "2013-06-20||客户付款||25.00||r|2013-06-20",
                           "小计|||60.00|25.00|||2013-06-30",
                           "上期余额(欠款)|||0.00|0.00|0.00||T-3650",
                           "总计|||100.00|25.00|75.00||T+3640"}
            << "0.00/100.00/25.00/75.00";

        // Each amount is rounded to cents before it is summed: 0.125→0.13, 0.004→0.00, 1.005→1.01
        // and 2.675→2.68. So the opening balance is 0.13 and the closing balance 0.13 + 1.01 -
        // 2.68 = -1.54, not the -1.549 the raw amounts give.
        QTest::newRow("amounts rounded to cents") << "2024-01-01" << "2024-01-31"
            << QStringList{"header 2023-12-01 0.125 0.125", "receipt 2023-12-02 0.004 a",
                           "line 2024-01-02 A G1 1.005", "receipt 2024-01-03 2.675 b"}
            << QStringList{"上期余额(欠款)|||0.13|0.00|0.13||T-3650",
                           "2024-01-02|A|G1|1.01||||2024-01-02",
                           "2024-01-03||客户付款||2.68||b|2024-01-03",
                           "小计|||1.01|2.68|||2024-01-31",
                           "总计|||1.01|2.68|-1.54||T+3640"}
            << "0.13/1.01/2.68/-1.54";
    }
    // Every row builds for AccountsData::Customer, then compares the displayed rows and the
    // summary.
    void statements()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QStringList, script);
        QFETCH(QStringList, shown);
        QFETCH(QString, summary);
        Build b;
        b.accounts.load(script);
        QVERIFY(b.run(AccountsData::Customer, start, end).built());
        QCOMPARE(b.displayed(), shown);
        QCOMPARE(b.accounts.statementSummary(), summary);
    }

    void workedExampleWritesItsRowsInOrderAndLeavesTheReceipts()
    {
        Build b;
        b.accounts.load(WorkedExample);
        // The receipt marks are taken before the build so they can be compared afterwards.
        const QStringList receipts = b.accounts.receiptMarks();
        const StatementOutcome outcome = b.run(AccountsData::Customer, "2024-01-01", "2024-03-31");
        QVERIFY(outcome.built());
        QCOMPARE(outcome.totals.closing, 300.0);

        // Keeps only the first field (date or label) and the third field of each written row, to
        // check the write order.
        QStringList order;
        for (const QString &row : b.written())
            order << row.section(QLatin1Char('|'), 0, 0) + QLatin1Char(' ') + row.section(QLatin1Char('|'), 2, 2);
        // The write order differs from the display order: the February receipt is written between
        // the March line and the March receipt, yet displayed after the last subtotal.
        QCOMPARE(order, (QStringList{"上期余额(欠款) ", "2024-01-05 G1", "2024-01-20 G2", "2024-01-25 客户付款", "小计 ",
                                     "2024-03-10 G1", "2024-02-15 客户付款.", "2024-03-12 客户付款", "小计 ",
                                     "总计 "}));
        QCOMPARE(b.accounts.column("select khbh || '/' || khmc || '/' || ksrq || '/' || jsrq from x_cwmxb "
                                   "group by khbh, khmc, ksrq, jsrq"),
                 QStringList{"张三/张三/2024-01-01/2024-03-31"});
        // The sales line's fields reach its row: xhgg as g1, the unit, sl as 1.0 and dj as 120.0.
        QCOMPARE(b.accounts.column("select coalesce(drq, 'null') || '/' || xhgg || '/' || dw || '/' || sl || '/' || dj "
                                   "from x_cwmxb where djh = 'A'"),
                 QStringList{"2024-01-05/g1/盒/1.0/120.0"});
        // Null only where no value belongs.
        QCOMPARE(b.accounts.column("select strdrq from x_cwmxb where drq is null order by iid"),
                 (QStringList{"上期余额(欠款)", "小计", "小计", "总计"}));
        QCOMPARE(b.accounts.column("select strdrq from x_cwmxb where qkje is not null order by iid"),
                 (QStringList{"上期余额(欠款)", "总计"}));
        QCOMPARE(b.accounts.column("select djh from x_cwmxb where sl is not null or dj is not null order by iid"),
                 (QStringList{"A", "B", "C"}));
        // The summary row holds the customer in both name fields, the script's phone number, the
        // period, Today as dzrq and the operator, with the remaining fields empty.
        QCOMPARE(b.accounts.column("select khbh || '/' || khmc || '/' || lxr || '/' || lxdh || '/' || czhm || '/' || "
                                   "ksrq || '/' || jsrq || '/' || dzrq || '/' || zdr || '/' || zdjh || '/' || bzsm "
                                   "from x_cwhzb"),
                 QStringList{"张三/张三//13800000000//2024-01-01/2024-03-31/2024-04-02/王会计//"});
        QCOMPARE(b.accounts.receiptMarks(), receipts); // operator codes stay

        // One build's full report sequence: a run to 100/100, one report per sales line from 0/3
        // to 3/3, then a second run that ends back at 0/100.
        QCOMPARE(b.progress.seen, (QStringList{"10/100", "20/100", "70/100", "90/100", "100/100", "0/3", "1/3",
                                               "2/3", "3/3", "0/100", "30/100", "70/100", "0/100"}));

        // Built again with nothing changed: the same statement.
        const QStringList first = b.displayed();
        QVERIFY(b.run(AccountsData::Customer, "2024-01-01", "2024-03-31").built());
        QCOMPARE(b.displayed(), first);
        // Building again replaces the summary row instead of adding a second one.
        QCOMPARE(b.accounts.column("select count(*) from x_cwhzb"), QStringList{"1"});
    }

    // The prepared insert skips binding a value the last row already bound;
    // each row must still be stored with its own value and kind.
    void preparedInsertStoresEveryRowsOwnValue_data()
    {
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QStringList>("stored");
        QTest::newRow("null and empty texts") << QVariantList{QString(), QString(""), QString(""), QString()}
                                             << QStringList{"null NULL", "text ''", "text ''", "null NULL"};
        QTest::newRow("repeated texts") << QVariantList{"A", "A", "B", "A"}
                                        << QStringList{"text 'A'", "text 'A'", "text 'B'", "text 'A'"};
        // 1 and 1.0 compare equal as QVariants, so this row checks that the kind of value, not
        // only its value, decides whether a bind is repeated. The qlonglong 1 after 1.0 must come
        // back as an integer.
        QTest::newRow("whole and real numbers") << QVariantList{1, 1.0, 1.0, qlonglong(1), 1.5}
                                                << QStringList{"integer 1", "real 1.0", "real 1.0", "integer 1",
                                                               "real 1.5"};
        // An invalid QDate must be stored as NULL, and valid dates as ISO text.
        QTest::newRow("days and texts") << QVariantList{QDate(2024, 1, 5), QDate(2024, 1, 5), "x", QDate(), QDate(2024, 1, 6)}
                                        << QStringList{"text '2024-01-05'", "text '2024-01-05'", "text 'x'", "null NULL",
                                                       "text '2024-01-06'"};
    }

    void preparedInsertStoresEveryRowsOwnValue()
    {
        QFETCH(QVariantList, values);
        QFETCH(QStringList, stored);
        Build b;
        // A temporary table whose n column keeps insertion order; typeof and quote show each
        // stored kind and value.
        b.accounts.column(QStringLiteral("create temp table bound(n integer primary key, v)"));
        PreparedStatement insert(QStringLiteral("insert into bound(v) values(:v)"));
        const int v = insert.index(QStringLiteral("v"));
        for (const QVariant &value : values) {
            insert.bind(v, value);
            insert.exec();
        }
        QCOMPARE(b.accounts.column(QStringLiteral("select typeof(v) || ' ' || quote(v) from bound order by n")), stored);
    }

    // A sales line's stored values reach its statement row as the driver
    // reads them: numbers as stored, texts as their text, the day parsed.
    void salesLineValuesReachTheStatementAsRead_data()
    {
        QTest::addColumn<QString>("assignment"); // to the line in x_djmxb
        QTest::addColumn<QString>("copied");     // an expression over its x_cwmxb row
        QTest::addColumn<QString>("expected");
        QTest::newRow("a whole number of a real column") << "sl=3" << "typeof(sl)||' '||sl" << "real 3.0";
        QTest::newRow("a real number") << "zkhje=2.25" << "typeof(je)||' '||je" << "real 2.25";
        QTest::newRow("a text in a number column") << "zhdj='abc'" << "typeof(dj)||' '||dj" << "text abc";
        QTest::newRow("an empty text in a number column") << "sl=''" << "typeof(sl)||' '||quote(sl)" << "text ''";
        QTest::newRow("a null number") << "zhdj=null" << "typeof(dj)" << "null";
        QTest::newRow("an empty remark") << "bz=''" << "typeof(bzsm)||' '||quote(bzsm)" << "text ''";
        QTest::newRow("a remark and a unit") << "bz='备注', dw='瓶'" << "bzsm||dw" << "备注瓶";
        QTest::newRow("a day with a time") << "drq='2024-01-05 10:30'" << "drq||' '||strdrq||' '||pxdrq"
                                           << "2024-01-05 2024-01-05 2024-01-05";
        QTest::newRow("no day of the calendar") << "drq='2024-02-30'" << "coalesce(drq,'null')||' ['||strdrq||']'"
                                                << "null []";
    }

    void salesLineValuesReachTheStatementAsRead()
    {
        QFETCH(QString, assignment);
        QFETCH(QString, copied);
        QFETCH(QString, expected);
        Build b;
        // A single sales line for the customer with ordinary values. Each row's assignment then
        // changes one column, and exec returns the number of affected rows, 1.
        QCOMPARE(b.db.exec(QStringLiteral("insert into x_djmxb(djh,khmc,drq,spmc,spzjh,dw,sl,zhdj,zkhje,bz) "
                                          "values('A','张三','2024-01-05','G','g','盒',1,2,2,'')")),
                 1);
        QCOMPARE(b.db.exec(QStringLiteral("update x_djmxb set ") + assignment), 1);
        QVERIFY(b.run(AccountsData::Customer, "2024-01-01", "2024-03-31").built());
        QCOMPARE(b.accounts.column(QStringLiteral("select ") + copied + QStringLiteral(" from x_cwmxb where djh='A'")),
                 QStringList{expected});
    }

    void checksRefuseInOrderAndChangeNothing_data()
    {
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("message");
        // The checks run customer, then start, then end, so an all-empty request reports the
        // customer first.
        QTest::newRow("all empty") << "" << "" << "" << "客户名称不能为空！";
        QTest::newRow("start and end empty") << "张三" << "" << "" << "账期开始日期不能为空！";
        QTest::newRow("end empty") << "张三" << "2024-01-01" << "" << "账期截止日期不能为空！";
    }
    void checksRefuseInOrderAndChangeNothing()
    {
        QFETCH(QString, customer);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, message);
        Build b;
        b.accounts.load(WorkedExample);
        QVERIFY(b.run(AccountsData::Customer, "2024-01-01", "2024-03-31").built());
        const QStringList before = b.written();
        // The refused build follows a successful one, so any change it made would show against
        // before.
        const StatementOutcome outcome = b.run(customer, start, end);
        QCOMPARE(outcome.refusal, message);
        // No progress reports at all show that the refusal comes before the build begins.
        QVERIFY(b.progress.seen.isEmpty());
        QCOMPARE(b.written(), before);
        QCOMPARE(b.accounts.statementSummary(), QStringLiteral("200.00/400.00/300.00/300.00"));
    }

    void customerOfBlanksIsBuiltAsTyped()
    {
        Build b;
        // The first line's customer is an ideographic space (U+3000), and the second line uses the
        // default customer.
        b.accounts.load({"line 2024-01-05 A G1 12 c=\u3000", "line 2024-01-06 B G1 99"});
        b.accounts.addSalesLine(QStringLiteral("  "), QDate(2024, 1, 7), QStringLiteral("C"), QStringLiteral("G2"), 3);
        // Two ASCII spaces match only the line added with exactly that name, so the summary holds
        // just its 3.00.
        QVERIFY(b.run(QStringLiteral("  "), "2024-01-01", "2024-01-31").built());
        QCOMPARE(b.accounts.column("select distinct '[' || khmc || ']' from x_cwmxb"), QStringList{"[  ]"});
        QCOMPARE(b.accounts.statementSummary(), QStringLiteral("0.00/3.00/0.00/3.00"));
    }

    void invalidDateStopsBeforeAnyChange_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("error");
        QTest::newRow("start") << "2024-13-01" << "2024-03-31" << "'2024-13-01' is not a valid date";
        QTest::newRow("end") << "2024-01-01" << "31.03.2024" << "'31.03.2024' is not a valid date";
    }
    void invalidDateStopsBeforeAnyChange()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, error);
        Build b;
        b.accounts.load(WorkedExample);
        QVERIFY(b.run(AccountsData::Customer, "2024-01-01", "2024-03-31").built());
        const QStringList before = b.written();
        try {
            b.run(AccountsData::Customer, start, end);
            QFAIL("the build went on with an invalid date");
        } catch (const AppError &e) {
            QCOMPARE(e.text(), error);
        }
        // Only the first report, 10/100, is made before the invalid date throws, and the rows
        // written earlier stay as they were.
        QCOMPARE(b.progress.seen, QStringList{"10/100"});
        QCOMPARE(b.written(), before);
    }

    // The build's own commit does not wait for the disk; every later commit
    // of the program does again, after a failed build too. Freed pages are
    // zeroed throughout.
    void failedBuildLeavesThePreviousStatement()
    {
        Build b;
        b.accounts.load(WorkedExample);
        const auto settings = [&] {
            return b.accounts.column(
                QStringLiteral("select synchronous||'/'||secure_delete from pragma_synchronous, pragma_secure_delete"));
        };
        QCOMPARE(settings(), QStringList{QStringLiteral("2/1")});
        QVERIFY(b.run(AccountsData::Customer, "2024-01-01", "2024-03-31").built());
        QCOMPARE(settings(), QStringList{QStringLiteral("2/1")});
        const QStringList rows = b.written();
        const QStringList receipts = b.accounts.receiptMarks();
        // The trigger aborts any insert into x_cwhzb, so the second build fails when it writes its
        // summary.
        b.db.exec("create trigger refuse_summary before insert on x_cwhzb "
                  "begin select raise(abort, 'summary refused'); end");
        try {
            b.run(AccountsData::Customer, "2024-02-01", "2024-03-31");
            QFAIL("the build ignored the failed summary");
        } catch (const DbError &e) {
            QVERIFY(e.text().contains(QStringLiteral("summary refused")));
        }
        // The failure must leave no write transaction open, and the rows, summary, receipt marks
        // and staging area must be exactly as after the first build.
        QVERIFY(!WriteTransaction::active());
        QCOMPARE(b.written(), rows);
        QCOMPARE(b.accounts.statementSummary(), QStringLiteral("200.00/400.00/300.00/300.00"));
        QCOMPARE(b.accounts.receiptMarks(), receipts);
        QCOMPARE(b.stagedRows(), 0);
        QCOMPARE(settings(), QStringList{QStringLiteral("2/1")});
    }

    // Row ids are never given twice, though the statement is written in one
    // step after the other program may have numbered rows of its own.
    void rebuiltStatementTakesIdsAfterEveryEarlierOne_data()
    {
        QTest::addColumn<bool>("otherProgramWritesMeanwhile");
        QTest::newRow("built again") << false;
        QTest::newRow("the other program writes a row meanwhile") << true;
    }
    void rebuiltStatementTakesIdsAfterEveryEarlierOne()
    {
        QFETCH(bool, otherProgramWritesMeanwhile);
        Build b;
        b.accounts.load(WorkedExample);
        QVERIFY(b.run(AccountsData::Customer, "2024-01-01", "2024-03-31").built());
        const QStringList rows = b.written();
        // taken is the highest iid so far. The rebuilt statement's ids must start right after it.
        qint64 taken = b.db.scalar("select max(iid) from x_cwmxb").toLongLong();
        if (otherProgramWritesMeanwhile) {
            // Runs at the 20/100 report: it inserts a row for another customer and raises taken to
            // that row's id.
            b.progress.meanwhile = [&] {
                QCOMPARE(b.db.exec("insert into x_cwmxb(khmc) values('李四')"), 1);
                taken = b.db.scalar("select max(iid) from x_cwmxb").toLongLong();
            };
        }
        QVERIFY(b.run(AccountsData::Customer, "2024-01-01", "2024-03-31").built());
        QCOMPARE(b.written(), rows);
        QCOMPARE(b.db.scalar("select min(iid) from x_cwmxb").toLongLong(), taken + 1);
        // The rebuilt rows must have consecutive ids, one per row.
        QCOMPARE(b.db.scalar("select max(iid) - min(iid) + 1 from x_cwmxb").toInt(), rows.size());
        // sqlite_sequence keeps the highest AUTOINCREMENT id given. With taken 10 and 10 rows, the
        // ids run 11 to 20 and seq ends at 20.
        QCOMPARE(b.db.scalar("select seq from sqlite_sequence where name='x_cwmxb'").toLongLong(), taken + rows.size());
        QCOMPARE(b.stagedRows(), 0);
    }

    // The rows staged for a build belong to one connection: the other
    // program's staged rows never reach this one's statement, and a
    // connection made again builds as before.
    void buildsOnTwoConnectionsKeepTheirStagedRowsApart()
    {
        Build b;
        b.accounts.load(WorkedExample);
        // A temporary table with the staged table's name and one extra row for another customer.
        // The build stages in its own x_cwmxb_staging schema, so this row stays, the count stays
        // 1, and it never reaches x_cwmxb.
        QVERIFY(b.db.exec("create temp table x_cwmxb_staged as select * from x_cwmxb") >= 0);
        QVERIFY(b.db.exec("insert into temp.x_cwmxb_staged(iid, khmc) values(1000000, '李四')") == 1);
        QVERIFY(b.run(AccountsData::Customer, "2024-01-01", "2024-03-31").built());
        const QStringList rows = b.written();
        QCOMPARE(b.stagedRows(), 0);
        QCOMPARE(b.db.scalar("select count(*) from temp.x_cwmxb_staged").toInt(), 1);
        // After reconnecting, the build must work again on the new connection and give the same
        // rows.
        QVERIFY(DemoDM->Reconnect());
        QVERIFY(b.run(AccountsData::Customer, "2024-01-01", "2024-03-31").built());
        QCOMPARE(b.written(), rows);
        QCOMPARE(b.db.scalar("select count(*) from x_cwmxb where khmc='李四'").toInt(), 0);
    }

    // While the build reads the period's lines the program's timers wait: a
    // write of the connection could not start on the view the lines are
    // read from once the other program has written.
    void programTimersWaitWhileTheLinesAreRead()
    {
        Build b;
        // Enough lines that reading them spans many progress reports.
        constexpr int Lines = 60000;
        // A recursive CTE makes 60000 lines, five per slip number. Their days are spread over the
        // first 60 days of the period: i * 60 / 60000 runs from 0 to 59.
        QCOMPARE(b.db.exec(QStringLiteral("insert into x_djmxb(djh,khmc,drq,spmc,spzjh,dw,sl,zhdj,zkhje,bz) "
                                          "with recursive n(i) as (select 0 union all select i + 1 from n where i < %1 - 1) "
                                          "select 'D' || (i / 5), '张三', date('2024-01-01', '+' || (i * 60 / %1) || "
                                          "' days'), 'G', '', '盒', 1, 2, 2, '' from n")
                               .arg(Lines)),
                 Lines);
        int written = 0;
        QStringList refused;
        // A zero-interval timer tries a write on the program's connection on every pass of the
        // event loop. Any DbError text is kept in refused.
        QTimer announcer;
        announcer.setInterval(0);
        connect(&announcer, &QTimer::timeout, this, [&] {
            try {
                inWriteTransaction([&] {
                    QSqlQuery mark(QSqlDatabase::database(TDemoDM::connectionName()));
                    if (!mark.exec(QStringLiteral("insert into x_yyb(nr,bz,drq) values('请李四取药','N','2024-04-02')")))
                        throw DbError(mark.lastError().text());
                    ++written;
                });
            } catch (const DbError &e) {
                refused << e.text();
            }
        });
        // On the first line report, a row is inserted into x_yyb through b.db while the lines are
        // still being read.
        PulsingProgress progress(Lines, [&] {
            QCOMPARE(b.db.exec(QStringLiteral("insert into x_yyb(nr,bz,drq) values('请王五取药','N','2024-04-02')")), 1);
        });
        {
            // The build runs within this scope. written is read only after the scope ends.
            const LongWork work({});
            announcer.start();
            QVERIFY(StatementBuilder(progress).build({AccountsData::Customer, "2024-01-01", "2024-03-31", Today, "王会计"})
                        .built());
        }
        const int duringBuild = written;
        // After the build, the timer must manage at least one more write within
        // WaitForConditionMs.
        QTRY_VERIFY_WITH_TIMEOUT(written > duringBuild, WaitForConditionMs);
        announcer.stop();
        // No write may have been refused, during the build or after it.
        QCOMPARE(refused, QStringList());
        // Counting rows with a non-empty djh, the statement must hold exactly one row per line.
        QCOMPARE(b.db.scalar("select count(*) from x_cwmxb where djh<>''").toInt(), Lines);
    }

    void buildsWhileAStatementOfTheConnectionStillReads()
    {
        Build b;
        b.accounts.load(WorkedExample);
        QVERIFY(b.run(AccountsData::Customer, "2024-01-01", "2024-03-31").built());
        const QStringList rows = b.written();
        // A query on the same connection, stepped once and left unfinished, stays open across the
        // next two builds.
        QSqlQuery reading(QSqlDatabase::database(TDemoDM::connectionName()));
        QVERIFY(reading.exec(QStringLiteral("select iid from x_cwmxb")) && reading.next());
        QVERIFY(b.run(AccountsData::Customer, "2024-01-01", "2024-03-31").built());
        QVERIFY(b.run(AccountsData::Customer, "2024-01-01", "2024-03-31").built());
        // finish releases the open read before the rows and the staging area are checked.
        reading.finish();
        QCOMPARE(b.written(), rows);
        QCOMPARE(b.stagedRows(), 0);
    }
};

// QTEST_MAIN creates the application object and runs every private slot in turn.
QTEST_MAIN(TestStatementBuilder)
#include "tst_statementbuilder.moc"
