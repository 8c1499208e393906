/*
 * Tests how the till window from SlipFixture prints sales slips. It covers which template each
 * action picks from PaperType and PrintQrCode, how pages split by LinesPerPage, and what preview,
 * direct print, save-only, reprint and the designer store, leave alone or refuse. PrintFixture
 * fixes the clock, copies the templates, writes a print picture and fills GlobalSettings. Its
 * RecordingReportOutput notes each report run as kind, template, dialog flag and PDF, and
 * PdfReadBack reads that PDF back as page texts, sizes and image counts. LockProbe stands in for
 * the window's report data source and checks at each read whether another connection could start a
 * write. init resets the two globals the tests share, SlipSaveTime and the clock, before every
 * test.
 */
#include "core/DataMod.h"
#include "core/Global.h"
#include "core/ReportDatasets.h"
#include "platform/Clock.h"
#include "platform/Report.h"
#include "platform/ReportDesigner.h"
#include "support/DesignerPages.h"
#include "support/NextModal.h"
#include "support/PdfReadBack.h"
#include "support/RecordingReportOutput.h"
#include "support/SlipFixture.h"

#include <QImage>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

// Needed so ProgramKind can be a QTest data column, as previewRefusals_data uses it.
Q_DECLARE_METATYPE(ProgramKind)

namespace {

// The numbers expected for the first and second slip stored on the fixture's date. Tests compare
// Edit2 and the stored headers against them.
const QString First = QStringLiteral("20261212000001");
const QString Second = QStringLiteral("20261212000002");
const QString CompanyName = QStringLiteral("康宁大药房");
// Prompt texts the tests expect when a template file is gone and when the rights are missing.
const QString TemplateNotFound = QStringLiteral("报表模板没有找到！");
const QString NoRight = QStringLiteral("您没有此权限！");

// Pads to two digits with '0', so 3 gives "G03" and 12 gives "G12". The padding keeps "G01" from
// being a substring of "G10", which goodsOn relies on.
QString goodsName(int line) { return QStringLiteral("G%1").arg(line, 2, 10, QLatin1Char('0')); }

// The goods G01 … G99 found on a page, in the order of their numbers.
QStringList goodsOn(const QString &page)
{
    // Scans 1 to 99 in number order, so the result is sorted by number, not by position on the
    // page. A name shown twice on a page is listed once.
    QStringList goods;
    for (int line = 1; line <= 99; ++line)
        if (page.contains(goodsName(line)))
            goods << goodsName(line);
    return goods;
}

// Inclusive on both ends, so goodsRange(11, 12) is {"G11", "G12"}. When from is greater than to,
// the list is empty.
QStringList goodsRange(int from, int to)
{
    QStringList goods;
    for (int line = from; line <= to; ++line)
        goods << goodsName(line);
    return goods;
}

// The slip fixture at 2026-12-12 14:05:09 with the shipped templates in the
// program folder's report/, a small print picture, prints going into PDF
// files, and the print settings of a fresh till: picture "是", paper "4",
// five lines a page, two decimals, one copy after a save-only.
struct PrintFixture : SlipFixture {
    // Static so that init and the tests can put the clock back to the same moment. Its time
    // 14:05:09 is what pages and SlipSaveTime are checked against.
    static inline const QDateTime PrintMoment{QDate(2026, 12, 12), QTime(14, 5, 9)};

    // Sets the clock before anything else. Copies the templates, then saves a 64×64 black JPG and
    // points PrintPicture at it, so imagesPerPage can count the picture. The two zgxxb rows carry
    // the names that typeSlip types into ComboBox2 and ComboBox4.
    explicit PrintFixture(ProgramKind kind = ProgramKind::Desk) : SlipFixture(kind)
    {
        Clock::setNow(PrintMoment);
        copyShippedTemplates(data.folder());
        QImage picture(64, 64, QImage::Format_RGB32);
        picture.fill(Qt::black);
        picture.save(data.folder() + QStringLiteral("picture.jpg"), "JPG");
        GlobalSettings->PrintPicture = data.folder() + QStringLiteral("picture.jpg");
        GlobalSettings->PrintQrCode = QStringLiteral("是");
        GlobalSettings->PaperType = QStringLiteral("4");
        GlobalSettings->LinesPerPage = QStringLiteral("5");
        GlobalSettings->AmountDecimals = QStringLiteral("2");
        GlobalSettings->CompanyName = CompanyName;
        GlobalSettings->PrintOnSaveOnly = QStringLiteral("是");
        GlobalSettings->SaveOnlyCopies = QStringLiteral("1");
        data.exec("insert into zgxxb(py,zgxm) values('002','王收银'),('003','李业务')");
    }

    // Counts the x_djhzb header rows for one number. 1 means the slip is stored once, 0 means it
    // is not stored.
    int storedHeaders(const QString &number)
    {
        return data.scalar("select count(*) from x_djhzb where djh= :djh", {{"djh", number}}).toInt();
    }

    // The absolute file behind the relative "report/..." names that appear in runs().
    QString templatePath(const QString &name) { return data.folder() + QStringLiteral("report/") + name; }

    // The slip of the examples: customer 张三丰 with a phone and the box
    // ticked, remark 少冰, table A3, and lines G01 … of 2.5 × 1.
    void typeSlip(int lines = 12)
    {
        // With the default 12 lines at 2.5 × 1 the total is 30.00. At five lines a page that gives
        // three pages: G01–G05, G06–G10 and G11–G12.
        TFormmain &w = window();
        w.cbb2->setChecked(true);
        w.Edit3->setText(QStringLiteral("张三丰"));
        w.Edit4->setText(QStringLiteral("13800138000"));
        w.ComboBox2->setEditText(QStringLiteral("王收银"));
        w.ComboBox4->setEditText(QStringLiteral("李业务"));
        w.ebzsm->setText(QStringLiteral("少冰"));
        w.cbzh->setEditText(QStringLiteral("A3"));
        for (int line = 1; line <= lines; ++line)
            addLine(goodsName(line), QStringLiteral("2.5"), QStringLiteral("1"));
    }

    // Stores the slip by save-only and opens the detail list on its lines.
    void storeAndList()
    {
        // Limits the list's date range to SlipDate on both ends before BitBtn14 lists, so the slip
        // just stored can be found there.
        window().BitBtn39->click();
        window().Edit14->setText(SlipFixture::SlipDate);
        window().Edit15->setText(SlipFixture::SlipDate);
        window().BitBtn14->click();
    }

    // The runs of the last action, as "kind template dialog".
    QStringList runs() const
    {
        // Gives strings such as "print report/sdg4.html dialog" or "preview report/sdg4em.html".
        // When no dialog was asked there is no trailing space, so tests compare whole strings.
        QStringList runs;
        for (const auto &run : output.runs())
            runs << QStringLiteral("%1 %2%3").arg(run.kind, run.templateFile,
                                                  run.dialogAsked ? QStringLiteral(" dialog") : QString());
        return runs;
    }
    // Empty when nothing ran. lastPages then reads back the PDF of the last run only.
    QString lastPdf() const { return output.runs().isEmpty() ? QString() : output.runs().last().pdf; }
    QStringList lastPages() const { return PdfReadBack::pageTexts(lastPdf()); }

    // The print tables and page keys, to see that an action left them alone.
    QStringList printState()
    {
        // Each table's rows carry their own letter, so rows from different tables cannot compare
        // equal. ifnull keeps a NULL column from turning the whole SQLite || concatenation into
        // NULL.
        return column("select 'h '||zdjh||' '||ifnull(drq,'') from tb_khb order by rowid") +
               column("select 'd '||zdjh||' '||spmc from tb_mxb order by rowid") +
               column("select 'l '||ifnull(zdjh,'')||' '||ifnull(jsr,'') from x_djmxlsb order by iid") +
               column("select 's '||ifnull(zdjh,'') from x_djmxb order by iid");
    }

    // Kept across actions until a test clears it, so runs() covers everything since the last
    // clear.
    RecordingReportOutput output;
};

// The slip datasets, reading while noting whether another connection could
// begin a write at that moment.
class LockProbe final : public ReportDataSource {
public:
    // Takes the database file path so read can open its own connection to the same file.
    explicit LockProbe(const QString &databaseFile) : m_file(databaseFile) {}
    QStringList seen; // "locked" or "free", one per read

    // Opens a second connection named "lockprobe" with busy_timeout 0, so BEGIN IMMEDIATE fails at
    // once instead of waiting while another connection holds the write lock. A successful begin is
    // rolled back straight away. The inner block destroys the QSqlDatabase and QSqlQuery before
    // removeDatabase, which Qt requires for a clean removal. The actual data then comes from
    // m_datasets.
    ReportData read() override
    {
        {
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("lockprobe"));
            other.setDatabaseName(m_file);
            other.open();
            QSqlQuery q(other);
            q.exec(QStringLiteral("PRAGMA busy_timeout=0"));
            const bool began = q.exec(QStringLiteral("BEGIN IMMEDIATE"));
            if (began)
                q.exec(QStringLiteral("ROLLBACK"));
            seen << (began ? QStringLiteral("free") : QStringLiteral("locked"));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("lockprobe"));
        return m_datasets.read();
    }

private:
    QString m_file;
    // Reads qkh and qdd as datasets named qkhdb_s and qdddb_s, the section names the templates
    // use, as in templateThatCannotBeParsed.
    ReportDatasets m_datasets{&TDemoDM::qkh, &TDemoDM::qdd, QStringLiteral("qkhdb_s"), QStringLiteral("qdddb_s")};
};

} // namespace

class TestSlipPrinting : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test function, so a save time or clock moved by an earlier test does not
    // carry over.
    void init()
    {
        SlipSaveTime.clear();
        Clock::setNow(PrintFixture::PrintMoment);
    }

    // Checks the button captions, and that prt and BitBtn31 are hidden and share prt2's parent.
    void controlsStayHidden()
    {
        PrintFixture f;
        TFormmain &w = f.window();
        QCOMPARE(w.BitBtn31->text(), QStringLiteral("报表设计"));
        QCOMPARE(w.BitBtn16->text(), QStringLiteral("单个重打印"));
        QCOMPARE(w.SpeedButton35->text(), QStringLiteral("报表设计"));
        for (QWidget *control : {static_cast<QWidget *>(w.prt), static_cast<QWidget *>(w.BitBtn31)}) {
            QVERIFY(control->isHidden());
            QCOMPARE(control->parentWidget(), w.prt2->parentWidget());
        }
    }

    // Each row pairs a paper and QR setting with two expected templates. Papers other than "2" and
    // "3", such as "Y" or "9", fall to sdg4. The till template gets the "em" name only when
    // PrintQrCode is exactly "是", so "Y" counts as not set. For example, paper "3" with "否" uses
    // sdg3.html for both.
    void templateChoice_data()
    {
        QTest::addColumn<QString>("paperType");
        QTest::addColumn<QString>("printQrCode");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("till"); // Preview, Save-only and the designer beside the slip buttons

        const struct {
            const char *paper;
            const char *qr;
            const char *plain;
            const char *till;
        } rows[] = {
            {"2", "是", "report/sdg.html", "report/sdgem.html"},   {"3", "是", "report/sdg3.html", "report/sdg3em.html"},
            {"4", "是", "report/sdg4.html", "report/sdg4em.html"}, {"Y", "是", "report/sdg4.html", "report/sdg4em.html"},
            {"9", "是", "report/sdg4.html", "report/sdg4em.html"}, {"3", "否", "report/sdg3.html", "report/sdg3.html"},
            {"2", "Y", "report/sdg.html", "report/sdg.html"},      {"4", "否", "report/sdg4.html", "report/sdg4.html"},
        };
        for (const auto &r : rows)
            QTest::addRow("PaperType %s, PrintQrCode %s", r.paper, r.qr)
                << QString::fromLatin1(r.paper) << QString::fromUtf8(r.qr) << QString::fromLatin1(r.plain)
                << QString::fromLatin1(r.till);
    }

    // One slip goes through every path. The direct print uses the plain template with the dialog.
    // F6 (N3) previews the till template, and save-only prints it without a dialog. A confirmed
    // reprint previews the plain template. BitBtn31 opens the till template, while SpeedButton35
    // opens sdg.html for every row.
    void templateChoice()
    {
        QFETCH(QString, paperType);
        QFETCH(QString, printQrCode);
        QFETCH(QString, plain);
        QFETCH(QString, till);
        PrintFixture f;
        GlobalSettings->PaperType = paperType;
        GlobalSettings->PrintQrCode = printQrCode;
        TFormmain &w = f.window();
        f.typeSlip(3);

        // The direct print asks the printer dialog, so the answer must be queued before the click.
        f.output.answerPrintDialog();
        w.prt->click();
        w.N3->trigger();
        f.storeAndList();
        QCOMPARE(f.runs(), (QStringList{"print " + plain + " dialog", "preview " + till, "print " + till}));

        f.output.clear();
        f.prompts.answerYes();
        w.BitBtn16->click();
        QCOMPARE(f.runs(), QStringList{"preview " + plain});

        QStringList designed;
        for (QAbstractButton *button : {w.BitBtn31, w.SpeedButton35}) {
            // Registers a one-time handler for the next designer dialog, so it is re-armed before
            // each button. The window title is taken as the template that was opened.
            answerNextDialog<ReportDesignerDialog>([&designed](ReportDesignerDialog &dialog) {
                designed << dialog.windowTitle();
                dialog.closeButton()->click();
            });
            button->click();
        }
        QCOMPARE(designed, (QStringList{till, QStringLiteral("report/sdg.html")}));
        QCOMPARE(f.prompts.messages(), QStringList());
    }

    void previewPages_data()
    {
        QTest::addColumn<QString>("paperType");
        QTest::addColumn<int>("width");
        // Widths are PDF points. 58 mm is 58 / 25.4 × 72 ≈ 164.4, which rounds to 164, and 80 mm
        // is ≈ 226.8, which rounds to 227.
        QTest::newRow("58 mm without unit price") << QStringLiteral("2") << 164;
        QTest::newRow("80 mm") << QStringLiteral("3") << 227;
        QTest::newRow("58 mm with unit price") << QStringLiteral("4") << 164;
    }

    // BitBtn3 previews without any prompt. Every page repeats the slip number, the print time, the
    // total 30.00 and its amount in words, and the customer, remark and table lines. The picture
    // is on the first page only.
    void previewPages()
    {
        QFETCH(QString, paperType);
        QFETCH(int, width);
        PrintFixture f;
        GlobalSettings->PaperType = paperType;
        f.typeSlip();
        f.window().BitBtn3->click();

        QCOMPARE(f.prompts.shown().size(), 0);
        QCOMPARE(f.output.runs().size(), 1);
        QCOMPARE(f.output.runs().first().kind, QStringLiteral("preview"));
        // The document name is the prefix joined to the slip number shown in Edit2.
        QCOMPARE(f.output.runs().first().documentName, QStringLiteral("销售单_") + f.window().Edit2->text());
        const QStringList pages = f.lastPages();
        QCOMPARE(pages.size(), 3);
        const QList<QSizeF> sizes = PdfReadBack::pageSizes(f.lastPdf());
        for (const QSizeF &size : sizes) {
            QCOMPARE(qRound(size.width()), width);
            QCOMPARE(size, sizes.first());
        }
        QCOMPARE(goodsOn(pages.at(0)), goodsRange(1, 5));
        QCOMPARE(goodsOn(pages.at(1)), goodsRange(6, 10));
        QCOMPARE(goodsOn(pages.at(2)), goodsRange(11, 12));
        for (const QString &page : pages)
            for (const QString &text : {First, QStringLiteral("2026-12-12 14:05:09"), CompanyName, QStringLiteral("30.00"),
                                        QStringLiteral("叁拾元整"), QStringLiteral("客户名称:张三丰"),
                                        QStringLiteral("备注:少冰"), QStringLiteral("桌号:A3")})
                QVERIFY2(page.contains(text), qPrintable(text + QStringLiteral(" missing on\n") + page));
        QCOMPARE(PdfReadBack::imagesPerPage(f.lastPdf()), (QList<int>{1, 0, 0}));
    }

    void pagesFollowLinesPerPage_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("linesPerPage");
        QTest::addColumn<QList<int>>("lastLineOfPage");
        // Ten lines at five make exactly two full pages with no empty third page. 220 fits all 12
        // lines on one page, and 1 puts each line on its own page.
        QTest::newRow("10 lines at 5") << 10 << QStringLiteral("5") << QList<int>{5, 10};
        QTest::newRow("12 lines at 220") << 12 << QStringLiteral("220") << QList<int>{12};
        QTest::newRow("11 lines at 1") << 11 << QStringLiteral("1") << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    }

    void pagesFollowLinesPerPage()
    {
        QFETCH(int, lines);
        QFETCH(QString, linesPerPage);
        QFETCH(QList<int>, lastLineOfPage);
        PrintFixture f;
        GlobalSettings->LinesPerPage = linesPerPage;
        f.typeSlip(lines);
        f.window().N3->trigger();
        const QStringList pages = f.lastPages();
        QCOMPARE(pages.size(), lastLineOfPage.size());
        int first = 1;
        for (int page = 0; page < pages.size(); ++page) {
            QCOMPARE(goodsOn(pages.at(page)), goodsRange(first, lastLineOfPage.at(page)));
            first = lastLineOfPage.at(page) + 1;
        }
    }

    // With PrintQrCode "否" the plain sdg4.html is used. With the box unticked no page shows the
    // customer label, and no page has the picture.
    void customerAndPictureOnlyWhenAsked()
    {
        PrintFixture f;
        GlobalSettings->PrintQrCode = QStringLiteral("否");
        f.typeSlip();
        f.window().cbb2->setChecked(false);
        f.window().N3->trigger();
        QCOMPARE(f.output.runs().last().templateFile, QStringLiteral("report/sdg4.html"));
        const QStringList pages = f.lastPages();
        QCOMPARE(pages.size(), 3);
        for (const QString &page : pages)
            QVERIFY(!page.contains(QStringLiteral("客户名称:")));
        QCOMPARE(PdfReadBack::imagesPerPage(f.lastPdf()), (QList<int>{0, 0, 0}));
    }

    void amountsOfOneLine_data()
    {
        QTest::addColumn<QString>("paperType");
        QTest::addColumn<bool>("unitPrice");
        QTest::newRow("2") << QStringLiteral("2") << false;
        QTest::newRow("3") << QStringLiteral("3") << true;
        QTest::newRow("4") << QStringLiteral("4") << true;
    }

    // Although AmountDecimals is "1", 12.5 × 3 is expected as 37.50. The unit price 12.50 appears
    // only for papers "3" and "4".
    void amountsOfOneLine()
    {
        QFETCH(QString, paperType);
        QFETCH(bool, unitPrice);
        PrintFixture f;
        GlobalSettings->PaperType = paperType;
        GlobalSettings->AmountDecimals = QStringLiteral("1");
        f.addLine(QStringLiteral("可乐"), QStringLiteral("12.5"), QStringLiteral("3"));
        f.window().N3->trigger();
        const QStringList pages = f.lastPages();
        QCOMPARE(pages.size(), 1);
        QVERIFY2(pages.first().contains(QStringLiteral("37.50")), qPrintable(pages.first()));
        QVERIFY(pages.first().contains(QStringLiteral("叁拾柒元伍角整")));
        QCOMPARE(pages.first().contains(QStringLiteral("12.50")), unitPrice);
    }

    void previewRefusals_data()
    {
        QTest::addColumn<ProgramKind>("kind");
        QTest::addColumn<QString>("emptied"); // the input emptied before F6
        QTest::addColumn<QString>("message");
        QTest::newRow("announcer") << ProgramKind::Announcer << QString() << NoRight;
        QTest::newRow("no date") << ProgramKind::Desk << QStringLiteral("Edit1") << QStringLiteral("日期不能为空！");
        QTest::newRow("no number") << ProgramKind::Desk << QStringLiteral("Edit2") << QStringLiteral("单据号不能为空！");
        QTest::newRow("no customer") << ProgramKind::Desk << QStringLiteral("Edit3")
                                     << QStringLiteral("客户名称不能为空！");
    }

    // Setup prints a two-line slip with all rights first, so the print tables hold earlier rows.
    // It then adds G03 and changes ComboBox2, so any new write would show. The announcer loses its
    // rights only after that first print.
    void previewRefusals()
    {
        QFETCH(ProgramKind, kind);
        QFETCH(QString, emptied);
        QFETCH(QString, message);
        PrintFixture f(kind);
        TFormmain &w = f.window();
        // Lines of an earlier print, to see that nothing touches them.
        f.setRights({QStringLiteral("所有")});
        f.typeSlip(2);
        w.N3->trigger();
        f.addLine(QStringLiteral("G03"), QStringLiteral("2.5"), QStringLiteral("1"));
        // A stamp would show on every line.
        w.ComboBox2->setEditText(QStringLiteral("李业务"));
        if (kind == ProgramKind::Announcer)
            f.setRights({});
        // A sentinel value. A refused preview must leave SlipSaveTime, the runs and every print
        // table exactly as they were.
        SlipSaveTime = QStringLiteral("08:00:00");
        f.output.clear();
        f.prompts.clear();
        const QStringList before = f.printState();
        if (!emptied.isEmpty())
            w.findChild<QLineEdit *>(emptied)->clear();

        w.N3->trigger();
        QCOMPARE(f.prompts.messages(), QStringList{message});
        QCOMPARE(f.runs(), QStringList());
        QCOMPARE(f.printState(), before);
        QCOMPARE(SlipSaveTime, QStringLiteral("08:00:00"));
    }

    // A slip with no lines gives no run and no prompt. The save time is still set to the clock's
    // 14:05:09, and the payment method is kept in GlobalSettings.
    void previewOfAnEmptySlip()
    {
        PrintFixture f;
        TFormmain &w = f.window();
        w.ComboBox5->setEditText(QStringLiteral("微信"));
        w.N3->trigger();
        QCOMPARE(f.prompts.shown().size(), 0);
        QCOMPARE(f.runs(), QStringList());
        QCOMPARE(SlipSaveTime, QStringLiteral("14:05:09"));
        QCOMPARE(GlobalSettings->DefaultPaymentMethod, QStringLiteral("微信"));
        // A freshly constructed TGlobal is expected not to carry 微信.
        const TGlobal inFile;
        QVERIFY(inFile.DefaultPaymentMethod != QStringLiteral("微信"));
    }

    // Two previews give identical pages and store nothing in x_djmxb or x_djhzb. Every x_djmxlsb
    // row carries the typed header values, with sj still empty.
    void previewStoresNothing()
    {
        PrintFixture f;
        TFormmain &w = f.window();
        f.typeSlip();
        w.Edit33->setText(QStringLiteral("007"));
        w.ComboBox5->setEditText(QStringLiteral("现金"));
        w.N3->trigger();
        const QStringList firstPages = f.lastPages();
        w.N3->trigger();
        QCOMPARE(f.output.runs().size(), 2);
        QCOMPARE(f.lastPages(), firstPages);
        QCOMPARE(f.data.scalar("select count(*) from x_djmxb").toInt(), 0);
        QCOMPARE(f.data.scalar("select count(*) from x_djhzb").toInt(), 0);
        QCOMPARE(f.column("select distinct jsr||'|'||ywy||'|'||sgdh||'|'||khmc||'|'||drq||'|'||skfs||'|'||zbh||'|'||"
                          "ifnull(sj,'') from x_djmxlsb"),
                 QStringList{"王收银|李业务|007|张三丰|2026-12-12|现金|A3|"});

        // The whole-slip save stores the time of the print.
        Clock::setNow(PrintFixture::PrintMoment.addSecs(600));
        w.BitBtn2->click();
        QCOMPARE(f.column("select distinct sj from x_djmxb"), QStringList{"2026-12-12 14:05:09"});
    }

    void printerDialog()
    {
        PrintFixture f;
        TFormmain &w = f.window();
        f.typeSlip();
        // The preview's print button asks the printer dialog after F6.
        f.output.answerPrintDialog();
        // Makes the next preview press its own print button, so one F6 yields a preview run
        // followed by a print run.
        f.output.pressPrintInNextPreview();
        w.N3->trigger();
        QCOMPARE(f.runs(), (QStringList{"preview report/sdg4em.html", "print report/sdg4em.html dialog"}));
        QCOMPARE(PdfReadBack::pageCount(f.lastPdf()), 3);
        f.output.clear();
        f.output.cancelPrintDialog();
        f.output.pressPrintInNextPreview();
        w.N3->trigger();
        QCOMPARE(f.output.printedRuns().size(), 1);
        QCOMPARE(f.runs().last(), QStringLiteral("print report/sdg4em.html dialog"));

        // The direct print asks it at once and honours the copies.
        f.output.clear();
        // Two copies of three pages give six pages in order. Page 0 holds G01–G05 and page 5 holds
        // G11–G12.
        f.output.answerPrintDialog(2);
        w.prt->click();
        QCOMPARE(f.runs(), QStringList{"print report/sdg4.html dialog"});
        const QStringList pages = f.lastPages();
        QCOMPARE(pages.size(), 6);
        QCOMPARE(goodsOn(pages.at(0)), goodsRange(1, 5));
        QCOMPARE(goodsOn(pages.at(5)), goodsRange(11, 12));
        f.output.clear();
        f.output.cancelPrintDialog();
        w.prt->click();
        // A cancelled dialog on the direct print prints nothing and shows no prompt.
        QCOMPARE(f.output.printedRuns().size(), 0);
        QCOMPARE(f.prompts.shown().size(), 0);
    }

    void saveOnlyPrints_data()
    {
        QTest::addColumn<QString>("printOnSaveOnly");
        QTest::addColumn<QString>("copies");
        QTest::addColumn<int>("runs");
        QTest::addColumn<QString>("message");
        // SaveOnlyCopies gives the number of print runs. "0" prints none, "abc" prints none and
        // shows the conversion message, and "否" turns the print off.
        QTest::newRow("one copy") << QStringLiteral("是") << QStringLiteral("1") << 1 << QString();
        QTest::newRow("three copies") << QStringLiteral("是") << QStringLiteral("3") << 3 << QString();
        QTest::newRow("no copy") << QStringLiteral("是") << QStringLiteral("0") << 0 << QString();
        QTest::newRow("not a number") << QStringLiteral("是") << QStringLiteral("abc") << 0
                                      << QStringLiteral("'abc' is not a valid integer value");
        QTest::newRow("not asked") << QStringLiteral("否") << QStringLiteral("1") << 0 << QString();
    }

    void saveOnlyPrints()
    {
        QFETCH(QString, printOnSaveOnly);
        QFETCH(QString, copies);
        QFETCH(int, runs);
        QFETCH(QString, message);
        PrintFixture f;
        GlobalSettings->PrintOnSaveOnly = printOnSaveOnly;
        GlobalSettings->SaveOnlyCopies = copies;
        f.typeSlip();
        f.window().BitBtn39->click();

        QCOMPARE(f.output.runs().size(), runs);
        for (const auto &run : f.output.runs()) {
            QCOMPARE(run.kind, QStringLiteral("print"));
            QCOMPARE(run.templateFile, QStringLiteral("report/sdg4em.html"));
            QVERIFY(!run.dialogAsked);
            QCOMPARE(PdfReadBack::pageCount(run.pdf), 3);
        }
        QCOMPARE(f.prompts.messages(), message.isEmpty() ? QStringList() : QStringList{message});
        // Only a clean save-only moves Edit2 on to Second. After the "abc" error Edit2 stays at
        // First, yet the header is stored in every row.
        QCOMPARE(f.window().Edit2->text(), message.isEmpty() ? Second : First);
        QCOMPARE(f.storedHeaders(First), 1);
    }

    // After a save-only print, the direct print and the reprint's preview print go out without the
    // dialog. The next F6 turns the dialog back on.
    void dialogSwitchFollowsTheLastTillPrint()
    {
        PrintFixture f;
        TFormmain &w = f.window();
        f.typeSlip();
        f.storeAndList();
        f.output.clear();
        f.typeSlip(2);
        // After a save-only print the direct print and the reprint's preview print at once …
        w.prt->click();
        f.prompts.answerYes();
        f.output.pressPrintInNextPreview();
        w.BitBtn16->click();
        QCOMPARE(f.runs(), (QStringList{"print report/sdg4.html", "preview report/sdg4.html", "print report/sdg4.html"}));
        // … until the next F6 turns the dialog back on.
        f.output.clear();
        w.N3->trigger();
        f.output.answerPrintDialog();
        w.prt->click();
        QCOMPARE(f.runs(), (QStringList{"preview report/sdg4em.html", "print report/sdg4.html dialog"}));
    }

    // The reprint must print the stored slip, not the changed entry. Answering No shows exactly
    // one question and leaves runs and print tables untouched.
    void reprint()
    {
        PrintFixture f;
        TFormmain &w = f.window();
        f.typeSlip();
        f.storeAndList();
        f.output.clear();
        const QStringList before = f.printState();
        // The entry has moved on; the reprint prints what was stored.
        w.ComboBox4->setEditText(QStringLiteral("王收银"));

        f.prompts.answerNo();
        w.BitBtn16->click();
        QCOMPARE(f.prompts.shown().size(), 1);
        QCOMPARE(f.prompts.shown().first().kind, QStringLiteral("question"));
        QCOMPARE(f.prompts.shown().first().caption, QStringLiteral("询问"));
        QCOMPARE(f.prompts.shown().first().text, QStringLiteral("您确定要重打印打单号为：20261212000001单据吗？"));
        QCOMPARE(f.runs(), QStringList());
        QCOMPARE(f.printState(), before);

        // Yes previews the plain sdg4.html over three pages. Each page carries the stored name and
        // First.
        f.prompts.answerYes();
        w.BitBtn16->click();
        QCOMPARE(f.runs(), QStringList{"preview report/sdg4.html"});
        const QStringList pages = f.lastPages();
        QCOMPARE(pages.size(), 3);
        QCOMPARE(goodsOn(pages.at(2)), goodsRange(11, 12));
        for (const QString &page : pages)
            QVERIFY2(page.contains(QStringLiteral("李业务")) && page.contains(First), qPrintable(page));

        // Nothing listed: nothing asked.
        f.prompts.clear();
        f.output.clear();
        // The test expects this listing to hold nothing. Reprint then asks nothing, both with the
        // empty list and with qdjcx closed.
        w.Edit11->setText(QStringLiteral("9"));
        w.BitBtn14->click();
        w.BitBtn16->click();
        DemoDM->qdjcx->close();
        w.BitBtn16->click();
        QCOMPARE(f.prompts.shown().size(), 0);
        QCOMPARE(f.runs(), QStringList());
    }

    // A slip loaded by "修改/重打印" is the stored slip: F7 stores it again
    // under its own number, F8 deletes it and F6 prints it; the slip stored
    // after it stays as it was.
    void modifiedSlipKeepsItsNumber_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QStringList>("stored"); // First's stored goods after the key
        QTest::addColumn<QString>("printed");    // the run the key made, empty for none
        // F7 stores G01–G04. F8 removes First entirely. F6 leaves G01–G03 stored but previews all
        // four lines.
        QTest::newRow("F7 saves") << int(Qt::Key_F7) << goodsRange(1, 4) << "print";
        QTest::newRow("F8 deletes") << int(Qt::Key_F8) << QStringList() << "";
        QTest::newRow("F6 prints") << int(Qt::Key_F6) << goodsRange(1, 3) << "preview";
    }

    void modifiedSlipKeepsItsNumber()
    {
        QFETCH(int, key);
        PrintFixture f;
        TFormmain &w = f.window();
        f.typeSlip(3);
        // The first slip (G01–G03) is stored by save-only as First. Then the box is unticked and
        // one more line is stored by storeAndList as Second.
        w.BitBtn39->click();
        w.cbb2->setChecked(false);
        f.addLine(QStringLiteral("布洛芬缓释胶囊"), QStringLiteral("18"), QStringLiteral("1"));
        f.storeAndList();
        // BitBtn15 loads the located First back into the entry, where G04 is added.
        QVERIFY(DemoDM->qdjcx->locate(QStringLiteral("djh"), First));
        w.BitBtn15->click();
        QCOMPARE(w.Edit2->text(), First);
        f.addLine(goodsName(4), QStringLiteral("2.5"), QStringLiteral("1"));
        f.output.clear();
        f.prompts.clear();

        if (key == Qt::Key_F8)
            f.prompts.answerYes();
        QTest::keyClick(&w, Qt::Key(key));
        QCOMPARE(f.prompts.messages(), QStringList());

        QFETCH(QStringList, stored);
        QCOMPARE(f.column("select spmc from x_djmxb where djh= :djh order by iid", {{"djh", First}}), stored);
        QCOMPARE(f.storedHeaders(First), stored.isEmpty() ? 0 : 1);
        if (key == Qt::Key_F7)
            QCOMPARE(f.row("select zje from x_djhzb where djh= :djh", {{"djh", First}}).value("zje"), QVariant(10.0));
        // Whatever the key does to First, Second keeps its one line and header, and no other
        // number appears.
        QCOMPARE(f.column("select spmc from x_djmxb where djh= :djh", {{"djh", Second}}),
                 QStringList{"布洛芬缓释胶囊"});
        QCOMPARE(f.storedHeaders(Second), 1);
        QCOMPARE(f.column("select djh from x_djhzb where djh not in (:a,:b)", {{"a", First}, {"b", Second}}),
                 QStringList());

        QFETCH(QString, printed);
        QCOMPARE(f.output.runs().size(), printed.isEmpty() ? 0 : 1);
        if (printed.isEmpty())
            return;
        QCOMPARE(f.output.runs().first().kind, printed);
        const QStringList pages = f.lastPages();
        QCOMPARE(pages.size(), 1);
        QVERIFY2(pages.first().contains(First), qPrintable(pages.first()));
        // Four lines fit under the five-line page limit, so one page holds First and G01–G04.
        QCOMPARE(goodsOn(pages.first()), goodsRange(1, 4));
    }

    void reportReadsInsideTheFill()
    {
        PrintFixture f;
        TFormmain &w = f.window();
        // The probe reads the same database file the window uses.
        auto probe = std::make_shared<LockProbe>(f.data.folder() + QString::fromLatin1(TDemoDM::DatabaseFileName));
        w.rmkdst->setDataSource(probe);
        f.typeSlip(2);
        w.N3->trigger();
        f.output.answerPrintDialog();
        w.prt->click();
        f.storeAndList();
        f.prompts.answerYes();
        w.BitBtn16->click();
        // The four reads come from the F6 preview, the direct print, the save-only print and the
        // reprint preview. Each read must have found BEGIN IMMEDIATE refused.
        QCOMPARE(f.output.printedRuns().size(), 4);
        // The other program could not write the print tables while the report read them.
        QCOMPARE(probe->seen, QStringList(4, QStringLiteral("locked")));
        // … and can again once the print is over.
        QVERIFY(f.data.exec(QStringLiteral("delete from tb_khb")) >= 0);
    }

    void missingTemplateRefuses()
    {
        PrintFixture f;
        TFormmain &w = f.window();
        f.typeSlip();
        f.output.answerPrintDialog();
        // Removing the till template afterwards makes F6, save-only and BitBtn31 each show
        // TemplateNotFound without any run.
        w.prt->click(); // report/sdg4.html is the template loaded last
        f.output.clear();
        QFile::remove(f.templatePath(QStringLiteral("sdg4em.html")));

        w.N3->trigger();
        QCOMPARE(f.prompts.messages(), QStringList{TemplateNotFound});
        QCOMPARE(f.runs(), QStringList());

        f.prompts.clear();
        w.BitBtn39->click();
        QCOMPARE(f.prompts.messages(), QStringList{TemplateNotFound});
        QCOMPARE(f.runs(), QStringList());
        // The refused save-only print still stores the header and leaves Edit2 at First.
        QCOMPARE(w.Edit2->text(), First);
        QCOMPARE(f.storedHeaders(First), 1);

        f.prompts.clear();
        w.BitBtn31->click();
        QCOMPARE(f.prompts.messages(), QStringList{TemplateNotFound});

        f.storeAndList();
        f.prompts.clear();
        f.output.clear();
        // With sdg4.html gone, the direct print and the reprint refuse. With sdg.html gone,
        // SpeedButton35 refuses too, giving three messages and no run.
        QFile::remove(f.templatePath(QStringLiteral("sdg4.html")));
        w.prt->click();
        f.prompts.answerYes();
        w.BitBtn16->click();
        QFile::remove(f.templatePath(QStringLiteral("sdg.html")));
        w.SpeedButton35->click();
        QCOMPARE(f.prompts.messages(), (QStringList{TemplateNotFound, TemplateNotFound, TemplateNotFound}));
        QCOMPARE(f.runs(), QStringList());
    }

    void customerTextPrintsAsTyped()
    {
        PrintFixture f;
        f.typeSlip(1);
        // The markup and ampersand must come out as literal text on the page.
        f.window().Edit3->setText(QStringLiteral("<b>李</b> & 王"));
        f.window().N3->trigger();
        QVERIFY2(f.lastPages().value(0).contains(QStringLiteral("客户名称:<b>李</b> & 王")),
                 qPrintable(f.lastPages().value(0)));
    }

    void templateThatCannotBeParsed()
    {
        PrintFixture f;
        QFile file(f.templatePath(QStringLiteral("sdg4.html")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The qdddb_s section is never closed. The expected message names the template path and
        // that section, and no run is made.
        file.write("<html><body>{{#qkhdb_s}}{{djh}}{{/qkhdb_s}}{{#qdddb_s}}{{spmc}}</body></html>");
        file.close();
        f.typeSlip(2);
        f.window().prt->click();
        QCOMPARE(f.prompts.shown().size(), 1);
        QCOMPARE(f.prompts.shown().first().kind, QStringLiteral("message"));
        const QString text = f.prompts.shown().first().text;
        QVERIFY2(text.contains(file.fileName()) && text.contains(QStringLiteral("Unclosed section \"qdddb_s\"")),
                 qPrintable(text));
        QCOMPARE(f.runs(), QStringList());
    }

    void designerEditsTheTemplate()
    {
        PrintFixture f;
        TFormmain &w = f.window();
        f.typeSlip(3);
        const QString path = f.templatePath(QStringLiteral("sdg.html"));
        QFile shipped(path);
        QVERIFY(shipped.open(QIODevice::ReadOnly));
        const QString original = QString::fromUtf8(shipped.readAll());
        shipped.close();
        f.output.answerPrintDialog();
        // The print runs before the designer opens, so the designer has data to preview.
        w.prt->click(); // the designer shows the tables as this print left them

        answerNextDialog<ReportDesignerDialog>([&](ReportDesignerDialog &dialog) {
            QCOMPARE(dialog.editor()->toPlainText(), original);
            // 12 is the length of "{{#qkhdb_s}}", so the text goes in just after that opening tag.
            QVERIFY(typeIntoDesigner(dialog, int(original.indexOf(QStringLiteral("{{#qkhdb_s}}")) + 12),
                                     QStringLiteral("<p>测试抬头</p>")));
            QVERIFY(dialog.showsPages());
            const QStringList pages = designerPreviewPages(dialog);
            QVERIFY2(pages.value(0).contains(QStringLiteral("测试抬头")), qPrintable(pages.value(0)));
            dialog.saveButton()->click();
            dialog.closeButton()->click();
        });
        w.SpeedButton35->click();
        QVERIFY(f.prompts.shown().isEmpty());
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(saved.readAll()).contains(QStringLiteral("<p>测试抬头</p>")));

        // Paper "2" makes the direct print use sdg.html, the file the designer saved, so the new
        // heading must appear on its first page.
        GlobalSettings->PaperType = QStringLiteral("2");
        f.output.clear();
        f.output.answerPrintDialog();
        w.prt->click();
        QCOMPARE(f.runs(), QStringList{"print report/sdg.html dialog"});
        QVERIFY(f.lastPages().value(0).contains(QStringLiteral("测试抬头")));
    }

    void printerThatCannotStart()
    {
        PrintFixture f;
        TFormmain &w = f.window();
        f.typeSlip(2);
        f.output.answerPrintDialog();
        // refuseNextPrint makes the next print fail to start. The direct print then shows the
        // printer message.
        f.output.refuseNextPrint();
        w.prt->click();
        QCOMPARE(f.prompts.shown().size(), 1);
        QCOMPARE(f.prompts.shown().first().text, QStringLiteral("打印机无法开始打印！"));

        f.prompts.clear();
        f.output.refuseNextPrint();
        w.BitBtn39->click();
        QCOMPARE(f.prompts.messages(), QStringList{"打印机无法开始打印！"});
        // A save-only whose print cannot start still stores the one header, and Edit2 stays at
        // First.
        QCOMPARE(w.Edit2->text(), First);
        QCOMPARE(f.data.scalar("select count(*) from x_djhzb").toInt(), 1);
    }
};

// Creates the application and runs every slot. The moc include is needed because the Q_OBJECT
// class lives in this .cpp.
QTEST_MAIN(TestSlipPrinting)
#include "tst_slipprinting.moc"
