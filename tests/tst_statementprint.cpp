/*
 * Tests for printing customer statements from the cwskgl window, with the clock fixed per test.
 * Each test builds a statement, or builds and saves one and picks it from the saved list. It then
 * clicks a print button and checks three things: the header and line rows written to tb_khb and
 * tb_mxb, the preview run caught by RecordingReportOutput, and that run's PDF text read back page
 * by page. Other tests cover the template designer, Excel export, and writes from a second SQLite
 * connection while the print tables fill. PrintFixture supplies the template, the company texts
 * and the operator that every print reads.
 */
#include "accounts/cwskgl.h"
#include "core/DataMod.h"
#include "core/SqliteStatement.h"
#include "core/temp.h"
#include "core/Global.h"
#include "platform/Clock.h"
#include "platform/Report.h"
#include "platform/ReportDesigner.h"
#include "support/AccountsFixture.h"
#include "support/NextModal.h"
#include "support/PdfReadBack.h"
#include "support/RecordingReportOutput.h"
#include "support/XlsReadBack.h"

#include <QPlainTextEdit>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QtTest>

#include <sqlite3.h>

namespace {

// Fixed current time set before each test: the header date '2024-04-02' expected in the print
// tables comes from it.
const QDateTime Now(QDate(2024, 4, 2), QTime(9, 30));
// Template path relative to the data folder; the preview run and the designer title both report it
// in this form.
const QString TemplateFile = QStringLiteral("report/sdgck2w_dz.html");

// The statement window with the shipped statement template in the program
// folder, the company's texts and a logged-in operator; prints go to PDF files.
struct PrintFixture : StatementWindowFixture {
    // Each print reads the template copied here, the three company texts and the operator name;
    // they reappear as the last four values of the header row.
    PrintFixture()
    {
        copyShippedTemplates(data.folder(), {QStringLiteral("sdgck2w_dz.html")});
        GlobalSettings->CompanyName = QStringLiteral("康宁大药房");
        GlobalSettings->CompanyPhone = QStringLiteral("0571-88886666");
        GlobalSettings->CompanyAddress = QStringLiteral("杭州市河西路8号");
        CurrentOperatorName = QStringLiteral("王会计");
    }
    // Clears the operator name so a later test does not start logged in.
    ~PrintFixture() { CurrentOperatorName.clear(); }

    QString templatePath() const { return data.folder() + TemplateFile; }

    // The text of every page of the last run's PDF.
    QString printedText() const
    {
        // Empty when nothing was printed; otherwise the last run's pages, joined with form feeds
        // so a regex can still tell where one page ends.
        return output.runs().isEmpty() ? QString() : PdfReadBack::pageTexts(output.runs().last().pdf).join('\f');
    }

    // Captures every report run (kind, template, document name, PDF path) instead of showing a
    // real preview.
    RecordingReportOutput output;
};

// quote() shows NULL as NULL, text in single quotes and reals with a decimal point, so a compare
// catches a value stored with the wrong type, e.g. '60.00' text versus 120.0 real.
const QString DetailColumns = QStringLiteral("quote(ixh)||' '||quote(strdrq)||' '||quote(ddbh)||' '||quote(ddsl)||' '||"
                                             "quote(dj)||' '||quote(ddje)||' '||quote(yfkje)||' '||quote(qkje)");
// Every header column in one string, in the order the header comparisons list their expected
// values.
const QString HeaderColumns = QStringLiteral(
    "quote(ddbh)||' '||quote(khbh)||' '||quote(khmc)||' '||quote(lxr)||' '||quote(lxdh)||' '||quote(khdz)||' '||"
    "quote(pyzjh)||' '||quote(ywy)||' '||quote(htbh)||' '||quote(ddzt)||' '||quote(jedx)||' '||quote(ddsl)||' '||"
    "quote(ddje)||' '||quote(drq)||' '||quote(czy)||' '||quote(bzsm)||' '||quote(gsmc)||' '||quote(gsdh)||' '||"
    "quote(gsdz)");

// Rows left by an earlier slip print.
void fillSlipPrint(TestDataModule &data)
{
    // Stale rows keyed S_1: a print that fills the tables must replace them, and a print that
    // stops must leave them.
    data.exec("insert into tb_khb(khmc,djh,zdjh) values('旧单','S',  'S_1')");
    data.exec("insert into tb_mxb(djh,spmc,zdjh,ixh) values('S','旧商品','S_1',1)");
}

// The other program on a connection of its own that waits for no lock: a
// write it tries while this program holds the write lock is refused at once.
// Statements of this program call other_program_writes() to have it insert
// an announcement right then; outcomes() says how each try went.
class OtherProgramWriter {
public:
    // The busy timeout of 0 makes a locked write on this connection fail at once instead of
    // waiting.
    explicit OtherProgramWriter(const QString &path)
    {
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", Name);
        other.setDatabaseName(path);
        other.setConnectOptions("QSQLITE_BUSY_TIMEOUT=0");
        other.open();
        // Registers the SQL function on the program's own connection, with this object as user
        // data, so SQL run there can call back into write.
        sqlite3_create_function(sqliteHandle(TDemoDM::connectionName()), "other_program_writes", 0, SQLITE_UTF8, this,
                                &OtherProgramWriter::write, nullptr, nullptr);
    }
    ~OtherProgramWriter()
    {
        // Unregisters the function before the object dies, so no later statement reaches a
        // dangling this.
        sqlite3_create_function(sqliteHandle(TDemoDM::connectionName()), "other_program_writes", 0, SQLITE_UTF8,
                                nullptr, nullptr, nullptr, nullptr);
        QSqlDatabase::database(Name).close();
        QSqlDatabase::removeDatabase(Name);
    }
    QStringList outcomes() const { return m_outcomes; }

private:
    // Runs inside the calling statement: it inserts on the other connection, records "stored" or
    // the error text, and returns NULL to SQL.
    static void write(sqlite3_context *context, int, sqlite3_value **)
    {
        auto *self = static_cast<OtherProgramWriter *>(sqlite3_user_data(context));
        QSqlQuery insert(QSqlDatabase::database(Name));
        self->m_outcomes << (insert.exec("insert into x_yyb(nr,bz,drq) values('请李四取药','N','2024-04-02')")
                                 ? QStringLiteral("stored")
                                 : insert.lastError().text());
        sqlite3_result_null(context);
    }

    // Connection name shared by the constructor, write and the destructor.
    static inline const QString Name = QStringLiteral("other program writes");
    QStringList m_outcomes;
};

} // namespace

class TestStatementPrint : public QObject {
    Q_OBJECT
private slots:
    // Every test runs at the fixed time; cleanup sets an invalid QDateTime again.
    void init() { Clock::setNow(Now); }
    void cleanup() { Clock::setNow(QDateTime()); }

    void printsTheBuiltStatementAsItWasBuilt()
    {
        PrintFixture f;
        // The worked example gives 张三 ten statement rows: the opening balance, three sales on
        // slips A, B and C, three receipts, two monthly subtotals and the total.
        f.accounts.load(AccountsData::WorkedExample);
        f.build("张三", "2024-01-01", "2024-03-31");
        fillSlipPrint(f.data);
        TFormcwskgl &form = f.form();
        // The edits changed since the build play no part.
        form.Edit1->setText("李四");
        form.Edit2->setText("2024-02-01");
        form.Edit3->setText("2024-02-29");
        form.BitBtn17->click();
        QVERIFY(f.prompts.shown().isEmpty());

        // Only the statement's lines get the key. With slip A first it is A_1; a statement of
        // receipts only gets _1.
        QCOMPARE(f.accounts.column("select distinct zdjh from x_cwmxb"), QStringList{"A_1"});
        QCOMPARE(f.accounts.column("select zdjh from tb_khb"), QStringList{"A_1"});
        // The header takes the build's customer and period, the fixed date, the operator and the
        // company texts; the two 0.0 amounts come out as stored.
        QCOMPARE(f.accounts.column("select " + HeaderColumns + " from tb_khb"),
                 QStringList{"'' '张三' '张三' '' '13800000000' '' '' '' '' '' '' 0.0 0.0 '2024-04-02' '王会计' "
                             "'账期：2024-01-01 到 2024-03-31' '康宁大药房' '0571-88886666' '杭州市河西路8号'"});
        QCOMPARE(f.accounts.column("select " + DetailColumns + " from tb_mxb order by rowid"),
                 (QStringList{
                     "1 '上期余额(欠款)' '' '' '' 500.0 300.0 200.0",
                     "2 '2024-01-05' 'A' 2.0 '60.00' 120.0 NULL NULL",
                     "3 '2024-01-20' 'B' 1.0 '80.00' 80.0 NULL NULL",
                     "4 '2024-01-25' '' '' '' '' 150.0 NULL",
                     "5 '小计' '' '' '' 200.0 150.0 NULL",
                     "6 '2024-03-10' 'C' 1.0 '200.00' 200.0 NULL NULL",
                     "7 '2024-03-12' '' '' '' '' 100.0 NULL",
                     "8 '小计' '' '' '' 200.0 100.0 NULL",
                     "9 '2024-02-15' '' '' '' '' 50.0 NULL",
                     "10 '总计' '' '' '' 400.0 300.0 300.0",
                 }));
        QCOMPARE(f.accounts.column("select distinct quote(zdjh)||quote(khbh)||quote(khmc)||quote(drq) from tb_mxb"),
                 QStringList{"'A_1''张三''张三''2024-04-02'"});
        // The February receipt comes last as row 9, after March's subtotal, with this remark.
        QCOMPARE(f.accounts.column("select bzsm from tb_mxb where ixh=9"),
                 QStringList{"R(所在月份没有销售明细记录,财务对账放到最后了)"});

        QCOMPARE(f.output.runs().size(), 1);
        QCOMPARE(f.output.runs().first().kind, QStringLiteral("preview"));
        QCOMPARE(f.output.runs().first().templateFile, TemplateFile);
        // Named by its customer and period: the next statement is offered under another name.
        QCOMPARE(f.output.runs().first().documentName, QStringLiteral("客户对账单_张三_2024-01-01_2024-03-31"));
        const QString text = f.printedText();
        for (const char *shown : {"康宁大药房", "张三", "账期：2024-01-01 到 2024-03-31", "上期余额(欠款)", "小计", "总计",
                                  "60.00", "13800000000", "王会计"})
            QVERIFY2(text.contains(QString::fromUtf8(shown)), shown);
        // Money with two decimals, right-aligned under its title.
        QVERIFY(text.contains(QRegularExpression("总计\\s+400\\.00\\s+300\\.00\\s+300\\.00")));
        QVERIFY(text.contains(QRegularExpression("上期余额\\(欠款\\)\\s+500\\.00\\s+300\\.00\\s+200\\.00")));
        // The stale slip print's goods are gone from the output.
        QVERIFY(!text.contains("旧商品"));
        // The grid shows the statement again, its first row current.
        QCOMPARE(DemoDM->qcwhzbd->recNo(), 0);
    }

    void statementWithoutSlipNumbersIsKeyedUnderscoreOne()
    {
        PrintFixture f;
        // Two receipts and no sale, so no slip number exists to build a key from.
        f.accounts.load({"receipt 2024-02-10 20 R", "receipt 2024-02-12 30 R"});
        f.build("张三", "2024-02-01", "2024-02-29");
        fillSlipPrint(f.data);
        f.form().BitBtn17->click();
        QCOMPARE(f.accounts.column("select zdjh from tb_khb"), QStringList{"_1"});
        QCOMPARE(f.accounts.column("select distinct zdjh from tb_mxb"), QStringList{"_1"});
        // Five rows: the two receipts plus three summary rows.
        QCOMPARE(f.accounts.column("select ixh from tb_mxb order by rowid"), (QStringList{"1", "2", "3", "4", "5"}));
        QVERIFY(!f.printedText().isEmpty());
    }

    void savedPrintKeysAndPrintsOnlyTheSelectedStatement_data()
    {
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("listed");
        // With 03-31 as the upper date all three saved statements are listed; with 01-31 only the
        // two starting 2024-01-01 remain, though they end in March. Row 1 is 张三's January
        // statement in both cases.
        QTest::newRow("range holding every saved period") << "2024-03-31" << 3;
        QTest::newRow("statement ending after the range") << "2024-01-31" << 2;
    }
    void savedPrintKeysAndPrintsOnlyTheSelectedStatement()
    {
        QFETCH(QString, to);
        QFETCH(int, listed);
        PrintFixture f;
        f.accounts.load(AccountsData::WorkedExample);
        f.accounts.load({"customer 李四 13700000000", "line 2024-02-02 L9 G3 70 c=李四"});
        f.buildAndSave("李四", "2024-01-01", "2024-03-31");
        f.buildAndSave("张三", "2024-01-01", "2024-03-31");
        f.buildAndSave("张三", "2024-02-01", "2024-02-29");
        // Gives 李四's saved lines a key of their own, to show the print leaves other statements'
        // keys alone.
        f.data.exec("update x_cwmxb_bak set zdjh='L9_1' where khbh='李四'");
        // A header edited after saving: the print must read the saved header, not rebuild it.
        f.data.exec("update x_cwhzb_bak set lxr='赵经理' where khmc='张三' and ksrq='2024-01-01'");
        fillSlipPrint(f.data);
        f.prompts.clear();
        TFormcwskgl &form = f.form();
        form.Edit6->setText("2024-01-01");
        form.Edit7->setText(to);
        form.pgc->setCurrentWidget(form.TabSheet2);
        QCOMPARE(form.DBGridEh1->model()->rowCount(), listed);
        // Selects the second listed statement; the saved-print button prints that one only.
        clickGridRow(form.DBGridEh1, 1);
        form.BitBtn13->click();
        QVERIFY(f.prompts.shown().isEmpty());

        // Only the selected statement's ten lines get A_1; 张三's February statement stays unkeyed
        // and 李四 keeps L9_1.
        QCOMPARE(f.accounts.column("select khbh||' '||ksrq||' '||zdjh||' '||count(*) from x_cwmxb_bak "
                                   "group by khbh, ksrq, zdjh order by khbh, ksrq"),
                 (QStringList{"张三 2024-01-01 A_1 10", "张三 2024-02-01  4", "李四 2024-01-01 L9_1 4"}));
        QCOMPARE(f.accounts.column("select quote(zdjh)||' '||" + HeaderColumns + " from tb_khb"),
                 QStringList{"'A_1' '' '张三' '张三' '赵经理' '13800000000' '' '' '' '' '' '' 0.0 0.0 '2024-04-02' "
                             "'王会计' '账期：2024-01-01 到 2024-03-31' '康宁大药房' '0571-88886666' "
                             "'杭州市河西路8号'"});
        QCOMPARE(f.accounts.column("select distinct zdjh from tb_mxb"), QStringList{"A_1"});
        // Printed lines follow the saved lines' iid order.
        QCOMPARE(f.accounts.column("select strdrq from tb_mxb order by ixh"),
                 f.accounts.column("select strdrq from x_cwmxb_bak where khbh='张三' and ksrq='2024-01-01' order by iid"));
        QCOMPARE(f.accounts.column("select " + DetailColumns + " from tb_mxb where ixh=2"),
                 QStringList{"2 '2024-01-05' 'A' 2.0 '60.00' 120.0 NULL NULL"});
        const QString text = f.printedText();
        QVERIFY(text.contains("账期：2024-01-01 到 2024-03-31"));
        QVERIFY(text.contains("赵经理"));
        QVERIFY(!text.contains("李四"));
        // The lines grid shows the printed statement's lines.
        QCOMPARE(form.DBGridEh3->model()->rowCount(), 10);
    }

    void missingTemplateIsSaidAndNothingChanges_data()
    {
        QTest::addColumn<bool>("history");
        QTest::addColumn<bool>("printedBefore");
        // The rows cover built and saved statements, each with and without a successful print
        // before the template is removed.
        QTest::newRow("built statement") << false << false;
        QTest::newRow("built statement, template removed after a print") << false << true;
        QTest::newRow("saved statement") << true << false;
        QTest::newRow("saved statement, template removed after a print") << true << true;
    }
    void missingTemplateIsSaidAndNothingChanges()
    {
        QFETCH(bool, history);
        QFETCH(bool, printedBefore);
        PrintFixture f;
        f.accounts.load(AccountsData::WorkedExample);
        f.buildAndSave("张三", "2024-01-01", "2024-03-31");
        TFormcwskgl &form = f.form();
        if (history) {
            form.Edit6->setText("2024-01-01");
            form.pgc->setCurrentWidget(form.TabSheet2);
        }
        QAbstractButton *print = history ? form.BitBtn13 : form.BitBtn17;
        if (printedBefore)
            print->click();
        // Clears keys and print tables and restores the stale slip rows, so any write by the
        // refused print would show in the checks below.
        f.data.exec("update x_cwmxb set zdjh=''");
        f.data.exec("update x_cwmxb_bak set zdjh=''");
        f.data.exec("delete from tb_khb");
        f.data.exec("delete from tb_mxb");
        fillSlipPrint(f.data);
        QVERIFY(QFile::remove(f.templatePath()));
        f.output.clear();
        f.prompts.clear();
        print->click();
        // The only message is that the template was not found, and no run is recorded.
        QCOMPARE(f.prompts.messages(), QStringList{"报表模板没有找到！"});
        QVERIFY(f.output.runs().isEmpty());
        // Stale rows and unkeyed lines remain: the missing template stops the print before the
        // tables are touched.
        QCOMPARE(f.accounts.column("select zdjh from tb_khb"), QStringList{"S_1"});
        QCOMPARE(f.accounts.column("select count(*) from tb_mxb"), QStringList{"1"});
        QCOMPARE(f.accounts.column("select count(*) from x_cwmxb where zdjh<>''"), QStringList{"0"});
        QCOMPARE(f.accounts.column("select count(*) from x_cwmxb_bak where zdjh<>''"), QStringList{"0"});
    }

    void emptyGridsPrintNothing()
    {
        // No statement built or listed; both print buttons must do nothing and say nothing.
        PrintFixture f;
        TFormcwskgl &form = f.form();
        fillSlipPrint(f.data);
        form.BitBtn17->click();
        form.pgc->setCurrentWidget(form.TabSheet2);
        form.BitBtn13->click();
        QVERIFY(f.prompts.shown().isEmpty());
        QVERIFY(f.output.runs().isEmpty());
        QCOMPARE(f.accounts.column("select zdjh from tb_khb"), QStringList{"S_1"});
    }

    void longStatementHasTitlesAndPageNumbersOnEverySheet()
    {
        PrintFixture f;
        QStringList script;
        // Two full months and half of the third: the last sheet holds lines and the totals.
        for (const QString month : {"01", "02", "03"})
            for (int day = 1; day <= (month == "03" ? 14 : 28); ++day)
                for (const char *slip : {"X", "Y"}) {
                    const QString dd = QStringLiteral("%1").arg(day, 2, 10, QLatin1Char('0'));
                    script << "line 2024-" + month + '-' + dd + ' ' + slip + month + dd + " G" + dd + " 10.5 qty=3";
                }
        f.accounts.load(script);
        f.build("张三", "2024-01-01", "2024-03-31");
        f.form().BitBtn17->click();
        QCOMPARE(f.accounts.column("select count(*) from tb_khb"), QStringList{"1"});
        // The 140 lines plus five summary rows.
        QCOMPARE(f.accounts.column("select count(*) from tb_mxb"), QStringList{"145"});
        const QString pdf = f.output.runs().last().pdf;
        const QStringList pages = PdfReadBack::pageTexts(pdf);
        QCOMPARE(pages.size(), 3);
        // Every page is A4 in points, 595 by 842.
        for (const QSizeF &size : PdfReadBack::pageSizes(pdf))
            QCOMPARE(size.toSize(), QSize(595, 842));
        for (int i = 0; i < pages.size(); ++i) {
            const QString &page = pages.at(i);
            for (const char *shown : {"客户对账单", "康宁大药房", "日期", "商品编号/助记符", "销售金额", "余额(欠款)"})
                QVERIFY2(page.contains(QString::fromUtf8(shown)), shown);
            // Each page's text ends with its footer, e.g. page 2 ends "第 2 页 共 3 页".
            QVERIFY2(page.trimmed().contains(QRegularExpression(QStringLiteral("第\\s*%1\\s*页\\s*共\\s*3\\s*页$").arg(i + 1))),
                     qPrintable(page.right(400)));
            // Every amount on a line has two decimals: the unit price, the sale, the receipt, the balance.
            for (const QString &line : page.split('\n')) {
                // Only date lines and summary rows are checked; titles and footers are skipped.
                if (!line.contains(QRegularExpression("^\\s*(\\d{4}-\\d\\d-\\d\\d|小计|总计|上期余额)")))
                    continue;
                // Rejects one decimal (3.5) and three decimals (.500); every such line must end in
                // an amount with exactly two decimals.
                QVERIFY2(!line.contains(QRegularExpression("\\d\\.\\d(?!\\d)|\\.\\d{3}")), qPrintable(line));
                QVERIFY2(line.contains(QRegularExpression("\\d+\\.\\d\\d\\s*$")), qPrintable(line));
            }
        }
        // Amount 10.5 over quantity 3 prints a unit price of 3.50 and a sale of 10.50.
        QVERIFY(pages.first().contains(QRegularExpression("X0101\\s+G01\\s.*3\\s+3\\.50\\s+10\\.50")));
        // Each line once; the totals close the last sheet, under its titles.
        const QString all = pages.join('\f');
        // The first and last slips of each month appear once across all pages, so no line is lost
        // or repeated at a page break.
        for (const QString &slip : {QStringLiteral("X0101"), QStringLiteral("Y0128"), QStringLiteral("X0228"),
                                    QStringLiteral("Y0314")})
            QCOMPARE(all.count(slip), 1);
        QVERIFY(pages.last().contains("Y0314"));
        QVERIFY(pages.last().contains("总计"));
    }

    // Pages of text pasted as a customer name (as many characters as the
    // customer edit takes): the preview's title, the files it offers and the
    // printed header take its first 255 characters; the print tables keep it whole.
    void longCustomerNameIsCutWhereLaidOut()
    {
        PrintFixture f;
        // 30000 characters: 255 of the first kind, then the rest of the second, so any text past
        // the cut is easy to spot.
        const QString name = QString(255, QChar(0x7532)) + QString(30000 - 255, QChar(0x4E59)); // 甲…乙…
        f.accounts.addSalesLine(name, QDate(2024, 1, 5), QStringLiteral("20240105000001"), QStringLiteral("复方甘草片"),
                                12.5);
        f.build(name, "2024-01-01", "2024-01-31");
        f.form().BitBtn17->click();
        QVERIFY(f.prompts.shown().isEmpty());
        // The print table keeps all 30000 characters.
        QCOMPARE(f.accounts.column("select length(khmc) from tb_khb"), QStringList{"30000"});
        QCOMPARE(f.output.runs().size(), 1);
        QCOMPARE(f.output.runs().first().documentName,
                 QStringLiteral("客户对账单_") + QString(255, QChar(0x7532)) + QStringLiteral("_2024-01-01_2024-01-31"));
        const QString text = f.printedText();
        // Exactly 255 of the first character and none of the second: the PDF shows the cut name
        // once and nothing beyond the cut.
        QCOMPARE(text.count(QChar(0x7532)), 255);
        QCOMPARE(text.count(QChar(0x4E59)), 0);
        QVERIFY(text.contains(QStringLiteral("20240105000001")));
    }

    // Slips numbered as the slip entry numbers them, goods with their codes
    // (13-digit barcodes, a carton's GTIN-14, an approval number, a 20-digit
    // trace code): one printed line per statement line, forty-odd lines a sheet.
    void slipsOfTheSystemPrintOneLineEach()
    {
        PrintFixture f;
        const struct {
            const char *name;
            const char *barcode;
        } goods[] = {{"阿莫西林胶囊", "6903757061127"}, {"布洛芬缓释胶囊", "6901234567892"},
                     {"感冒灵颗粒", "6921168509256"},   {"复方甘草片", "6917246200358"},
                     {"维生素C片", "6941234500019"},    {"板蓝根颗粒", "6902329015562"},
                     {"阿奇霉素片", "16901234567892"},   {"蒙脱石散", "国药准字H20203456"},
                     {"头孢克肟胶囊", "81234567890123456789"}};
        QStringList printed;
        for (int slip = 0; slip < 120; ++slip) {
            // Three slips a day, sixty a month: slip 0 is 2024-01-01, slip 59 is 2024-01-20, slip
            // 60 is 2024-02-01 and slip 119 is 2024-02-20.
            const QDate day(2024, 1 + slip / 60, 1 + slip % 60 / 3);
            // NextDatedNumber numbers by the clock's date, so the clock moves to each slip's day
            // first.
            Clock::setNow(QDateTime(day, QTime(10, 0)));
            const QString number = NextDatedNumber();
            // Goods repeat in turn through the nine codes.
            const auto &g = goods[slip % std::size(goods)];
            // Quantity 1 to 5 and a price rising by one a slip; slip 0 gives 1 × 12.50 = 12.50.
            const double quantity = 1 + slip % 5;
            const double amount = quantity * (12.5 + slip);
            f.data.exec("insert into x_djmxb(djh,khmc,drq,spmc,spzjh,xhgg,dw,dj,sl,je,zkhje,zhdj,bz) "
                        "values(:djh,'张三',:drq,:spmc,:spzjh,'',:dw,:dj,:sl,:je,:je,:dj,'')",
                        {{"djh", number}, {"drq", day}, {"spmc", QString::fromUtf8(g.name)},
                         {"spzjh", QString::fromUtf8(g.barcode)}, {"dw", QStringLiteral("盒")},
                         {"dj", 12.5 + slip}, {"sl", quantity}, {"je", amount}});
            // Expected printed line for the slip: date, number, goods, code, unit, quantity as arg
            // prints it (1, not 1.0), then price and amount with two decimals.
            printed << QStringLiteral("^\\s*%1\\s+%2\\s+%3\\s+%4\\s+盒\\s+%5\\s+%6\\s+%7\\s*$")
                           .arg(day.toString(Qt::ISODate), number, QString::fromUtf8(g.name), QString::fromUtf8(g.barcode))
                           .arg(quantity)
                           .arg(12.5 + slip, 0, 'f', 2)
                           .arg(amount, 0, 'f', 2);
        }
        QCOMPARE(printed.size(), 120);
        QVERIFY(printed.first().contains("20240101000001"));
        // The third slip of 2024-02-20 ends in 000003.
        QVERIFY(printed.last().contains("20240220000003"));
        Clock::setNow(Now);
        f.build("张三", "2024-01-01", "2024-02-29");
        f.form().BitBtn17->click();
        // The 120 slip lines plus four summary rows.
        QCOMPARE(f.accounts.column("select count(*) from tb_mxb"), QStringList{"124"});

        const QString pdf = f.output.runs().last().pdf;
        QCOMPARE(PdfReadBack::pageCount(pdf), 3);
        const QString all = PdfReadBack::pageTexts(pdf).join('\f');
        for (const QString &line : printed)
            QVERIFY2(all.count(QRegularExpression(line, QRegularExpression::MultilineOption)) == 1, qPrintable(line));
        // Each summary row stands on its own line, followed by its amounts.
        for (const char *row : {"上期余额\\(欠款\\)", "小计", "总计"})
            QVERIFY(all.contains(QRegularExpression(QStringLiteral("^\\s*%1(\\s+\\S+)+\\s*$").arg(QString::fromUtf8(row)),
                                                    QRegularExpression::MultilineOption)));
    }

    void longPrintLeavesTheDatabaseWritable()
    {
        PrintFixture f;
        QStringList script;
        for (int line = 0; line < 10000; ++line)
            script << QStringLiteral("line 2024-01-%1 S%2 G%3 12.5").arg(line % 28 + 1, 2, 10, QLatin1Char('0')).arg(line).arg(line % 300);
        // The 10000 lines load between begin immediate and commit, as one write.
        f.data.exec("begin immediate");
        f.accounts.load(script);
        f.data.exec("commit");
        f.build("张三", "2024-01-01", "2024-01-31");

        // The other program: its own connection, the programs' busy timeout.
        {
            QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other program");
            other.setDatabaseName(f.data.folder() + "kqrDemo.mdb");
            QVERIFY(other.open());
            // Its busy timeout is 10 seconds, so a write may wait for a lock that long before
            // failing.
            QSqlQuery(other).exec("PRAGMA busy_timeout=10000");
        }
        int ticks = 0;
        QStringList failures;
        QTimer timer;
        // Each tick inserts one announcement from the other connection and keeps any error.
        QObject::connect(&timer, &QTimer::timeout, [&] {
            ++ticks;
            QSqlQuery insert(QSqlDatabase::database("other program"));
            if (!insert.exec(QStringLiteral("insert into x_yyb(nr,bz,drq) values('请张三取药','N','2024-04-02')")))
                failures << insert.lastError().text();
        });
        timer.start(20);
        f.form().BitBtn17->click();
        timer.stop();
        // The 10000 lines plus three summary rows.
        QCOMPARE(f.accounts.column("select count(*) from tb_mxb"), QStringList{"10003"});
        QVERIFY2(PdfReadBack::pageCount(f.output.runs().last().pdf) > 100, qPrintable(f.output.runs().last().pdf));
        // The window's timer kept running, and every write of the other program went through.
        QVERIFY(ticks > 0);
        QCOMPARE(failures, QStringList());
        // One stored row per tick, so no write was lost or done twice.
        QCOMPARE(f.accounts.column("select count(*) from x_yyb"), QStringList{QString::number(ticks)});
        // The lambda's queries are gone by now, so the connection can be removed.
        QSqlDatabase::removeDatabase("other program");
    }

    // The print tables are this program's own: while a statement fills them,
    // the other program's write goes through at once, and the print shows
    // exactly the statement.
    void otherProgramWritesWhileTheStatementFillsThePrintTables_data()
    {
        QTest::addColumn<bool>("saved");
        QTest::newRow("built statement") << false;
        QTest::newRow("saved statement") << true;
    }
    void otherProgramWritesWhileTheStatementFillsThePrintTables()
    {
        QFETCH(bool, saved);
        PrintFixture f;
        f.accounts.load(AccountsData::WorkedExample);
        if (saved)
            f.buildAndSave("张三", "2024-01-01", "2024-03-31");
        else
            f.build("张三", "2024-01-01", "2024-03-31");
        f.prompts.clear();
        TFormcwskgl &form = f.form();
        if (saved) {
            form.Edit6->setText("2024-01-01");
            form.Edit7->setText("2024-03-31");
            form.pgc->setCurrentWidget(form.TabSheet2);
        }
        // Built after the statement so its function is registered just for the print; it
        // unregisters when the test returns.
        OtherProgramWriter other(f.data.folder() + "kqrDemo.mdb");
        // Once the fill has written its second line, the other program inserts, waiting for no lock.
        QSqlQuery trigger(QSqlDatabase::database(TDemoDM::connectionName()));
        // The trigger fires once, after row ixh=2 is inserted, that is, while the fill is still
        // running.
        QVERIFY2(trigger.exec("create temp trigger other_program_writes after insert on tb_mxb when new.ixh=2 "
                              "begin select other_program_writes(); end"),
                 qPrintable(trigger.lastError().text()));
        (saved ? form.BitBtn13 : form.BitBtn17)->click();
        // Dropped right after the print so later writes to tb_mxb do not call the function.
        QVERIFY(trigger.exec("drop trigger temp.other_program_writes"));

        // The one try went through at once, although the other connection waits for no lock.
        QCOMPARE(other.outcomes(), QStringList{"stored"});
        QCOMPARE(f.accounts.column("select nr from x_yyb"), QStringList{"请李四取药"});
        QVERIFY(f.prompts.shown().isEmpty());
        const QString lines = saved ? "x_cwmxb_bak" : "x_cwmxb";
        const QString order = saved ? "iid" : "pxdrq,iid";
        // Printed rows match the source lines in order, numbered from 1: built lines follow pxdrq
        // then iid, saved lines iid alone.
        QCOMPARE(f.accounts.column("select ixh||' '||strdrq||' '||ddbh from tb_mxb order by ixh"),
                 f.accounts.column("select row_number() over (order by " + order + ")||' '||strdrq||' '||djh from " +
                                   lines + " order by " + order));
        QCOMPARE(f.accounts.column("select count(*) from tb_mxb"), QStringList{"10"});
        QCOMPARE(f.accounts.column("select zdjh from tb_khb"), QStringList{"A_1"});
        QCOMPARE(f.output.runs().size(), 1);
        QVERIFY(f.printedText().contains(QRegularExpression("总计\\s+400\\.00\\s+300\\.00\\s+300\\.00")));
    }

    // --- the template in the designer ---

    void designerOpensTheTemplateWithoutFillingTheTables()
    {
        PrintFixture f;
        fillSlipPrint(f.data);
        QString title;
        QString text;
        answerNextDialog<ReportDesignerDialog>([&](ReportDesignerDialog &designer) {
            title = designer.windowTitle();
            text = designer.editor()->toPlainText();
            designer.closeButton()->click();
        });
        // The designer is answered and closed through the dialog hook before the click returns.
        f.form().BitBtn2->click();
        QCOMPARE(title, TemplateFile);
        // The shipped template binds its detail band to the qdddzdb_s dataset.
        QVERIFY(text.contains(R"(<div data-band="detail" data-dataset="qdddzdb_s">)"));
        // Stale rows survive, showing that opening the designer fills no print table.
        QCOMPARE(f.accounts.column("select zdjh from tb_khb"), QStringList{"S_1"});
        QVERIFY(f.prompts.shown().isEmpty());
    }

    void designerStartsAMissingTemplateAndSavesItUnderItsName()
    {
        PrintFixture f;
        f.accounts.load(AccountsData::WorkedExample);
        f.build("张三", "2024-01-01", "2024-03-31");
        // Removed after the build so the designer must start from an empty editor.
        QVERIFY(QFile::remove(f.templatePath()));
        // Minimal template: the header section with the customer name and a repeated section of
        // line dates.
        const QString written = "{{#qkhdzdb_s}}<p>对账单 {{khmc}}</p>{{#qdddzdb_s}}<p>{{strdrq}}</p>{{/qdddzdb_s}}"
                                "{{/qkhdzdb_s}}";
        answerNextDialog<ReportDesignerDialog>([&](ReportDesignerDialog &designer) {
            QCOMPARE(designer.windowTitle(), TemplateFile);
            QVERIFY(designer.editor()->toPlainText().isEmpty());
            designer.editor()->setPlainText(written);
            designer.saveButton()->click();
            designer.closeButton()->click();
        });
        f.form().BitBtn2->click();
        QVERIFY(f.prompts.shown().isEmpty());
        QFile saved(f.templatePath());
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // Saved byte for byte as typed, under the template's own name.
        QCOMPARE(QString::fromUtf8(saved.readAll()), written);

        f.form().BitBtn17->click();
        // The next print uses the new template at once.
        QVERIFY(f.printedText().contains("对账单 张三"));
    }

    // --- export ---

    void exportsWriteTheirGridFromColumnZero_data()
    {
        QTest::addColumn<bool>("history");
        QTest::newRow("built statement") << false;
        QTest::newRow("saved statement's lines") << true;
    }
    void exportsWriteTheirGridFromColumnZero()
    {
        QFETCH(bool, history);
        PrintFixture f;
        TFormcwskgl &form = f.form();
        // Each tab has its own export button: the statement grid on the first tab, the saved lines
        // grid on the second.
        QAbstractButton *exportButton = history ? form.BitBtn11 : form.BitBtn5;
        // Nothing to export: no file dialog.
        if (history)
            form.pgc->setCurrentWidget(form.TabSheet2);
        // With an empty grid the click must open no file dialog and show no message.
        exportButton->click();
        QVERIFY(f.prompts.shown().isEmpty());

        f.accounts.load(AccountsData::WorkedExample);
        f.buildAndSave("张三", "2024-01-01", "2024-03-31");
        if (history) {
            form.Edit6->setText("2024-01-01");
            form.pgc->setCurrentWidget(form.TabSheet2);
        }
        f.prompts.clear();
        const QString path = exportToNewFile(f.prompts, f.data.folder(), exportButton);
        QVERIFY(!path.isEmpty());
        QCOMPARE(f.prompts.messages(), QStringList{"数据导出完毕！"});
        const QJsonObject sheet = readXlsBack(path);
        // A title row plus the ten statement rows.
        QCOMPARE(sheet["nrows"].toInt(), 11);
        // Text of a cell, read from element 1 of the value xlsCell returns.
        auto text = [&](int row, int column) { return xlsCell(sheet, row, column).at(1).toVariant().toString(); };
        const QStringList titles{"日期", "单据号", "商品名称", "商品编号/助记符", "单位", "数量",
                                 "单价", "销售金额", "收款金额", "余额(欠款)", "备注说明"};
        for (int column = 0; column < titles.size(); ++column)
            QCOMPARE(text(0, column), titles.at(column));
        // Data starts in column 0 of row 1 with the opening balance, and the total is the last
        // row.
        QCOMPARE(text(1, 0), QStringLiteral("上期余额(欠款)"));
        QCOMPARE(text(2, 1), QStringLiteral("A"));
        QCOMPARE(text(10, 0), QStringLiteral("总计"));
    }
};

// Builds the test runner's main for this class; the moc include that follows supplies its
// meta-object code.
QTEST_MAIN(TestStatementPrint)
#include "tst_statementprint.moc"
