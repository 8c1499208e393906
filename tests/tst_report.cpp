/*
 * Builds reports from HTML templates in a temporary program folder, fills them from fixed
 * in-memory data, and checks each result by reading back the PDF that RecordingReportOutput keeps
 * for every preview or print run. Templates come in two kinds. The first uses sections such as
 * {{#hdr}} … {{/hdr}}, repeated per header row with each row starting a page. The second uses divs
 * marked data-band that lay out page headers, master and detail rows and footers across sheets. A
 * paper meta tag picks roll widths or A4, ScriptedPrompts collects every error box, and runGuarded
 * wraps each prepare and print. The tests cover paging, escaping, pictures, paper sizes, template
 * limits, the print dialog, preview, the designer and printers with fixed paper lists.
 */
#include "platform/Errors.h"
#include "platform/PreparedReport.h"
#include "platform/Report.h"
#include "platform/ReportDesigner.h"
#include "platform/ReportOutput.h"
#include "platform/ReportPageView.h"
#include "platform/ReportPreviewWindow.h"
#include "support/NextModal.h"
#include "support/DesignerPages.h"
#include "support/PdfReadBack.h"
#include "support/RecordingReportOutput.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"
#include "support/Waiting.h"

#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolBar>
#include <QElapsedTimer>
#include <QPainter>
#include <QTimer>
#include <QApplication>
#include <QtTest>
#include <memory>

namespace {

// Hands back the same ReportData on every read, so preparing twice yields the same rows.
class FixedData final : public ReportDataSource {
public:
    explicit FixedData(ReportData data) : m_data(std::move(data)) {}
    // Returns a copy, so a prepare cannot change what the next read sees.
    ReportData read() override { return m_data; }

private:
    ReportData m_data;
};

// Header rows "D1", "D2", … with the detail rows given by their goods names.
ReportData slips(const QList<QStringList> &goodsPerSlip)
{
    // The dataset names hdr and dtl are the section names the templates below use for header rows
    // and detail rows.
    ReportData data{QStringLiteral("hdr"), QStringLiteral("dtl"), {}};
    for (int i = 0; i < goodsPerSlip.size(); ++i) {
        ReportMasterRow row;
        // Header rows are numbered from 1, so slips({{a},{b}}) gives D1 with detail a and D2 with
        // detail b.
        row.fields.insert(QStringLiteral("djh"), QStringLiteral("D%1").arg(i + 1));
        for (const QString &goods : goodsPerSlip.at(i))
            row.details << QVariantMap{{QStringLiteral("spmc"), goods}};
        data.rows << row;
    }
    return data;
}

QStringList goodsNames(const QString &prefix, int count)
{
    QStringList names;
    // Padded to three digits, so goodsNames with a prefix and 3 gives prefix001 to prefix003. From
    // 1000 on, the number grows to four digits.
    for (int i = 1; i <= count; ++i)
        names << QStringLiteral("%1%2").arg(prefix).arg(i, 3, 10, QLatin1Char('0'));
    return names;
}

QString paperHead(const QString &paper)
{
    // With no paper given the head has no meta tag, which the tests treat as undeclared paper and
    // expect to print on A4 sheets.
    return paper.isEmpty() ? QStringLiteral("<html><head></head><body>\n")
                           : QStringLiteral("<html><head><meta name=\"paper\" content=\"%1\"></head><body>\n").arg(paper);
}

// A page head and foot outside the band, one header line and a table of its details.
QString slipTemplate(const QString &paper = QStringLiteral("80mm"))
{
    // The page head and foot paragraphs stand outside {{#hdr}}, so they print on every page while
    // each header row fills a page of its own.
    return paperHead(paper) + QStringLiteral("<p>每页抬头</p>\n"
                                             "{{#hdr}}\n<p>单号:{{djh}}</p>\n<table>\n"
                                             "{{#dtl}}\n<tr><td>{{spmc}}</td></tr>\n{{/dtl}}\n"
                                             "</table>\n{{/hdr}}\n<p>每页结尾</p>\n</body></html>\n");
}

QByteArray pictureBytes()
{
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Encoded as JPG into the byte array, so the template receives raw image bytes rather than a
    // QImage.
    image.save(&buffer, "JPG");
    return bytes;
}

// A report over fixed data in a temporary program folder, printing into PDF files.
struct ReportFixture {
    // Declared first, so the folder exists before the report is built and outlives it when the
    // fixture is destroyed.
    TempProgramFolder folder;
    ScriptedPrompts prompts;
    RecordingReportOutput output;
    Report report;

    // Templates are looked up under report/ in the program folder, so that directory is made up
    // front.
    ReportFixture() { QDir(folder.path()).mkpath(QStringLiteral("report")); }

    void writeTemplate(const QString &name, const QString &text)
    {
        QFile file(folder.file(QStringLiteral("report/") + name));
        // On failure QVERIFY returns from this void helper. Truncate lets a test overwrite an
        // earlier template.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
    }
    QString readTemplate(const QString &name)
    {
        QFile file(folder.file(QStringLiteral("report/") + name));
        // Returns an empty string when the file cannot be opened.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // Loads the text as report/t.html and fills it from data.
    void use(const QString &text, const ReportData &data)
    {
        writeTemplate(QStringLiteral("t.html"), text);
        report.setDataSource(std::make_shared<FixedData>(data));
        // Loaded by name without an extension, and the report finds the .html file, as
        // templateName shows in a later test.
        QVERIFY(report.loadFromFile(QStringLiteral("report/t")));
    }
    // Prepares and prints without dialog; the PDF written, empty on failure.
    QString printed()
    {
        report.setShowPrintDialog(false);
        // Comparing run counts tells a new run from an old one. If prepare or print failed and
        // recorded nothing, the result is empty rather than the previous PDF.
        const qsizetype before = output.runs().size();
        runGuarded([this] {
            report.prepare();
            report.print();
        });
        // A recorded run can itself carry an empty PDF path, for example after a cancelled dialog.
        if (output.runs().size() == before)
            return QString();
        return output.runs().last().pdf;
    }
};

} // namespace

class TestReport : public QObject {
    Q_OBJECT

private slots:
    void everyHeaderRowBeginsAPage();
    void sectionsOnAbsentValuesPrintNothing();
    void valuesPrintAsText();
    void picturesBecomeImages();
    void paperSizes_data();
    void paperSizes();
    void longPagesContinueOnNextSheet_data();
    void longPagesContinueOnNextSheet();
    void badTemplatesEndInTheErrorBox_data();
    void badTemplatesEndInTheErrorBox();
    void missingTemplateKeepsTheLoadedOne();
    void printDialog_data();
    void printDialog();
    void printerThatCannotStart_data();
    void printerThatCannotStart();
    void previewPrintButton_data();
    void previewPrintButton();
    void systemPreviewPrintsThroughTheReport();
    void designerFollowsTypingAndSaves();
    void designerKeepsUnparseableTextFromTheFile();
    void pageBandsRepeatOnEverySheet_data();
    void pageBandsRepeatOnEverySheet();
    void rollPagesMarkSeveralPages_data();
    void rollPagesMarkSeveralPages();
    void moneyHasTwoDecimals_data();
    void moneyHasTwoDecimals();
    void pagesGiveTheirText();
    void templatesPastTheLimitsAreRefused_data();
    void templatesPastTheLimitsAreRefused();
    void contentOutsideTheBandsIsRefused_data();
    void contentOutsideTheBandsIsRefused();
    void shrinkingCellsOnlyWhereTheyCanShrink_data();
    void shrinkingCellsOnlyWhereTheyCanShrink();
    void printersThatRefuseThePaper_data();
    void printersThatRefuseThePaper();
    void longPreparationKeepsTheWindowRunning();
};

void TestReport::everyHeaderRowBeginsAPage()
{
    ReportFixture f;
    // Three header rows, the last with no details, give three pages. The empty one still prints
    // its number and the text outside the band.
    f.use(slipTemplate(), slips({{"甲1", "甲2"}, {"乙1"}, {}}));
    const QStringList pages = PdfReadBack::pageTexts(f.printed());
    // One page per header row, since none of these slips is long enough to overflow.
    QCOMPARE(pages.size(), 3);
    const QStringList goods[] = {{"甲1", "甲2"}, {"乙1"}, {}};
    for (int i = 0; i < 3; ++i) {
        const QString &page = pages.at(i);
        QVERIFY2(page.contains(QStringLiteral("每页抬头")) && page.contains(QStringLiteral("每页结尾")), qPrintable(page));
        QVERIFY(page.contains(QStringLiteral("单号:D%1").arg(i + 1)));
        QCOMPARE(page.count(QStringLiteral("单号:")), 1);
        // Each goods name appears only on the page of its own header row.
        for (const QString name : {"甲1", "甲2", "乙1"})
            QCOMPARE(page.contains(name), goods[i].contains(name));
    }
    // Detail rows keep their order within a page.
    QVERIFY(pages.at(0).indexOf(QStringLiteral("甲1")) < pages.at(0).indexOf(QStringLiteral("甲2")));

    // Without header rows only the text outside the band prints.
    f.report.setDataSource(std::make_shared<FixedData>(slips({})));
    // Swapping the data source without reloading the template is enough for the next print.
    const QStringList empty = PdfReadBack::pageTexts(f.printed());
    QCOMPARE(empty.size(), 1);
    QVERIFY(empty.at(0).contains(QStringLiteral("每页抬头")));
    QVERIFY(!empty.at(0).contains(QStringLiteral("单号")));
}

void TestReport::sectionsOnAbsentValuesPrintNothing()
{
    ReportFixture f;
    ReportData data = slips({{"甲1"}});
    // The header row holds a text, an empty string, a null value and a money amount, one for each
    // kind of section below.
    QVariantMap &header = data.rows[0].fields;
    header.insert(QStringLiteral("bzsm"), QStringLiteral("备注:少冰"));
    header.insert(QStringLiteral("zbh"), QString());
    header.insert(QStringLiteral("skfs"), QVariant());
    header.insert(QStringLiteral("zkhje"), QStringLiteral("99.00"));
    // The detail row's own empty value, not its header row's.
    data.rows[0].details[0].insert(QStringLiteral("zkhje"), QVariant());
    f.use(paperHead(QStringLiteral("58mm")) +
              QStringLiteral("{{#hdr}}\n<p>[{{#bzsm}}{{bzsm}}{{/bzsm}}]</p>\n<p>[{{#zbh}}桌号有{{/zbh}}]</p>\n"
                             "<p>[{{#skfs}}收款有{{/skfs}}{{^skfs}}无收款{{/skfs}}]</p>\n<p>[{{skfs}}{{nosuch}}]</p>\n"
                             "{{#dtl}}<p>{{spmc}}[{{#zkhje}}折后{{zkhje}}{{/zkhje}}]</p>{{/dtl}}\n{{/hdr}}</body></html>"),
          data);
    const QStringList pages = PdfReadBack::pageTexts(f.printed());
    QCOMPARE(pages.size(), 1);
    const QString page = pages.at(0);
    // A text value opens its section. An empty string or a null value keeps a section shut, while
    // the inverted section prints for the null. A plain tag on null and an unknown tag both print
    // nothing.
    QVERIFY2(page.contains(QStringLiteral("[备注:少冰]")), qPrintable(page));
    QVERIFY(!page.contains(QStringLiteral("桌号有")));
    QVERIFY(!page.contains(QStringLiteral("收款有")));
    QVERIFY(page.contains(QStringLiteral("[无收款]")));
    QVERIFY(page.contains(QStringLiteral("[]")));
    // The detail row's own null zkhje hides its section even though the header row has a value of
    // that name, so a name does not fall through to the enclosing row.
    QVERIFY(page.contains(QStringLiteral("甲1[]")));
    QVERIFY(!page.contains(QStringLiteral("99.00")));
}

void TestReport::valuesPrintAsText()
{
    ReportFixture f;
    ReportData data = slips({{"<img src=\"/etc/passwd\">{{djh}}"}});
    data.rows[0].fields.insert(QStringLiteral("khmc"), QStringLiteral("<b>李</b> & 王"));
    f.use(paperHead(QStringLiteral("80mm")) +
              QStringLiteral("{{#hdr}}<p>客户:{{khmc}}</p>{{#dtl}}<p>{{spmc}}</p>{{/dtl}}{{/hdr}}</body></html>"),
          data);
    const QString pdf = f.printed();
    const QString page = PdfReadBack::pageTexts(pdf).value(0);
    // Values print as text: the markup in the customer and goods names shows literally, the tag
    // inside the goods name is not expanded, and no image is made.
    QVERIFY2(page.contains(QStringLiteral("客户:<b>李</b> & 王")), qPrintable(page));
    QVERIFY(page.contains(QStringLiteral("<img src=\"/etc/passwd\">{{djh}}")));
    QCOMPARE(PdfReadBack::imagesPerPage(pdf), QList<int>{0});
}

void TestReport::picturesBecomeImages()
{
    ReportFixture f;
    ReportData data = slips({{}, {}, {}});
    data.rows[0].fields.insert(QStringLiteral("tp"), pictureBytes());
    data.rows[1].fields.insert(QStringLiteral("tp"), QVariant(QMetaType::fromType<QByteArray>()));
    data.rows[2].fields.insert(QStringLiteral("tp"), QByteArray("not a picture"));
    f.use(paperHead(QStringLiteral("58mm")) +
              QStringLiteral("{{#hdr}}<p>{{djh}}</p>{{#tp}}<p align=\"center\"><img src=\"{{tp}}\" width=\"60\"></p>"
                             "{{/tp}}{{/hdr}}</body></html>"),
          data);
    const QString pdf = f.printed();
    QCOMPARE(PdfReadBack::pageCount(pdf), 3);
    // Only bytes that decode become an image. A null byte array skips the section and undecodable
    // bytes add no image, yet all three pages still print without an error.
    QCOMPARE(PdfReadBack::imagesPerPage(pdf), (QList<int>{1, 0, 0}));
}

void TestReport::paperSizes_data()
{
    QTest::addColumn<QString>("head");
    QTest::addColumn<QSizeF>("sheet"); // a height of 0: the length follows the content

    auto meta = [](const char *paper) {
        return QStringLiteral("<html><head><meta name=\"paper\" content=\"%1\"></head><body>").arg(QLatin1String(paper));
    };
    // Widths in points are millimetres times 72/25.4, so 58 mm is about 164 pt and 80 mm about 227
    // pt. A4 is 595 by 842.
    QTest::newRow("58mm") << meta("58mm") << QSizeF(164, 0);
    QTest::newRow("80mm") << meta("80mm") << QSizeF(227, 0);
    QTest::newRow("A4") << meta("A4") << QSizeF(595, 842);
    QTest::newRow("undeclared") << QStringLiteral("<html><head><title>x</title></head><body>") << QSizeF(595, 842);
    // The meta tag is still recognised with its attributes swapped, single quotes and a
    // self-closing end.
    QTest::newRow("content first, single quotes")
        << QStringLiteral("<html><head><meta content='80mm' name='paper'/></head><body>") << QSizeF(227, 0);
}

void TestReport::paperSizes()
{
    QFETCH(QString, head);
    QFETCH(QSizeF, sheet);
    ReportFixture f;
    // A short page and a long one.
    f.use(head + QStringLiteral("{{#hdr}}<p>{{djh}}</p>{{#dtl}}<p>{{spmc}}</p>{{/dtl}}{{/hdr}}</body></html>"),
          slips({{"甲1"}, goodsNames(QStringLiteral("乙"), 20)}));
    const QString pdf = f.printed();
    const QList<QSizeF> sizes = PdfReadBack::pageSizes(pdf);
    // Two slips give exactly two sheets, whatever the paper.
    QCOMPARE(sizes.size(), 2);
    QCOMPARE(qRound(sizes.at(0).width()), qRound(sheet.width()));
    // Both sheets have the same size, so on roll paper the short slip's sheet is as tall as the
    // long one's.
    QCOMPARE(sizes.at(1), sizes.at(0));
    if (sheet.height() > 0) {
        QCOMPARE(qRound(sizes.at(0).height()), qRound(sheet.height()));
    } else {
        // 21 lines of text and the 2 mm margins, well short of a sheet.
        QVERIFY2(sizes.at(0).height() > 21 * 9 && sizes.at(0).height() < 842, qPrintable(QString::number(sizes.at(0).height())));
        // The long slip's last name is on its own sheet, so the roll did not split the slip across
        // sheets.
        QVERIFY(PdfReadBack::pageTexts(pdf).at(1).contains(QStringLiteral("乙020")));
    }
}

void TestReport::longPagesContinueOnNextSheet_data()
{
    QTest::addColumn<QString>("paper");
    QTest::newRow("A4") << QStringLiteral("A4");
    QTest::newRow("undeclared") << QString();
}

void TestReport::longPagesContinueOnNextSheet()
{
    QFETCH(QString, paper);
    ReportFixture f;
    // 120 goods do not fit on one A4 sheet, so the first slip runs over at least two sheets and
    // the second slip adds one more.
    f.use(slipTemplate(paper), slips({goodsNames(QStringLiteral("甲"), 120), {"乙1"}}));
    const QString pdf = f.printed();
    const QStringList pages = PdfReadBack::pageTexts(pdf);
    // At least three pages: two or more for the first slip and one for the second.
    QVERIFY2(pages.size() >= 3, qPrintable(QString::number(pages.size())));
    // Every sheet stays A4 whether the paper is declared or not.
    for (const QSizeF &size : PdfReadBack::pageSizes(pdf))
        QCOMPARE(size, QSizeF(595, 842));
    QVERIFY(pages.first().contains(QStringLiteral("甲001")));
    QVERIFY(!pages.first().contains(QStringLiteral("甲120")));
    // The last goods name lands on the sheet before the final one, which is the first slip's last
    // sheet.
    QVERIFY(pages.at(pages.size() - 2).contains(QStringLiteral("甲120")));
    // Every detail row printed once, in order, across the sheets.
    const QString all = pages.join(QString());
    int at = -1;
    // Each name must be found after the previous one in the joined text, so none is missing or out
    // of order.
    for (const QString &name : goodsNames(QStringLiteral("甲"), 120)) {
        const int next = all.indexOf(name);
        QVERIFY2(next > at, qPrintable(name));
        at = next;
    }
    // The next header row begins a sheet of its own.
    QVERIFY(pages.last().contains(QStringLiteral("单号:D2")));
    QVERIFY(!pages.last().contains(QStringLiteral("甲")));
}

void TestReport::badTemplatesEndInTheErrorBox_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("reason");
    QTest::newRow("unclosed detail band")
        << QStringLiteral("<html><body>\n{{#hdr}}\n{{#dtl}}{{spmc}}\n{{/hdr}}</body></html>")
        << QStringLiteral("Unclosed section");
    QTest::newRow("unclosed tag") << QStringLiteral("<p>{{djh</p>") << QStringLiteral("Unclosed tag");
    QTest::newRow("unknown paper") << QStringLiteral("<meta name=\"paper\" content=\"99mm\">{{#hdr}}{{/hdr}}")
                                   << QStringLiteral("未知的纸张“99mm”");
}

void TestReport::badTemplatesEndInTheErrorBox()
{
    QFETCH(QString, text);
    QFETCH(QString, reason);
    ReportFixture f;
    f.use(text, slips({{"甲1"}}));
    // The template text is kept even though it cannot be used.
    QCOMPARE(f.report.templateText(), text);
    // Nothing is prepared or recorded. One error box names the template's full path before the
    // reason.
    QVERIFY(f.printed().isEmpty());
    QCOMPARE(f.output.runs().size(), 0);
    QCOMPARE(f.prompts.messages().size(), 1);
    const QString message = f.prompts.messages().first();
    QVERIFY2(message.startsWith(QStringLiteral("报表模板 ") + f.folder.file(QStringLiteral("report/t.html")) +
                                QStringLiteral(" 有错误：")),
             qPrintable(message));
    QVERIFY2(message.contains(reason), qPrintable(message));
    QVERIFY(!f.report.prepared());
}

void TestReport::missingTemplateKeepsTheLoadedOne()
{
    ReportFixture f;
    f.use(slipTemplate(), slips({{"甲1"}}));
    // A missing name and a name with another extension both fail to load. The loaded template
    // stays in place and still prints.
    QVERIFY(!f.report.loadFromFile(QStringLiteral("report/none")));
    QVERIFY(!f.report.loadFromFile(QStringLiteral("report/t.rmf")));
    QCOMPARE(f.report.templateName(), QStringLiteral("report/t.html"));
    QCOMPARE(f.report.templatePath(), f.folder.file(QStringLiteral("report/t.html")));
    QVERIFY(PdfReadBack::pageTexts(f.printed()).value(0).contains(QStringLiteral("每页抬头")));
    QCOMPARE(f.output.runs().last().templateFile, QStringLiteral("report/t.html"));
}

void TestReport::printDialog_data()
{
    QTest::addColumn<bool>("dialog");
    QTest::addColumn<QString>("answer"); // "ok", "cancel"
    QTest::addColumn<int>("copies");
    QTest::addColumn<int>("fromPage");
    QTest::addColumn<int>("toPage");
    QTest::addColumn<QStringList>("printed"); // the slip of each printed page

    // Each row lists the slip on each printed page. Two copies print each page twice in turn, and
    // the range 2 to 3 leaves out D1.
    QTest::newRow("dialog OK") << true << "ok" << 1 << 0 << 0 << QStringList{"D1", "D2", "D3"};
    QTest::newRow("two copies, not collated")
        << true << "ok" << 2 << 0 << 0 << QStringList{"D1", "D1", "D2", "D2", "D3", "D3"};
    QTest::newRow("pages 2 to 3") << true << "ok" << 1 << 2 << 3 << QStringList{"D2", "D3"};
    // A cancelled dialog still records one print run, but with no PDF.
    QTest::newRow("cancel") << true << "cancel" << 0 << 0 << 0 << QStringList{};
    // Without the dialog no copies or range are asked for, and every page prints once.
    QTest::newRow("no dialog") << false << "" << 0 << 0 << 0 << QStringList{"D1", "D2", "D3"};
}

void TestReport::printDialog()
{
    QFETCH(bool, dialog);
    QFETCH(QString, answer);
    QFETCH(int, copies);
    QFETCH(int, fromPage);
    QFETCH(int, toPage);
    QFETCH(QStringList, printed);
    ReportFixture f;
    f.use(slipTemplate(), slips({{"甲1"}, {"乙1"}, {"丙1"}}));
    // The print dialog is on by default.
    QVERIFY(f.report.showPrintDialog());
    f.report.setShowPrintDialog(dialog);
    if (answer == QLatin1String("ok"))
        f.output.answerPrintDialog(copies, fromPage, toPage);
    else if (answer == QLatin1String("cancel"))
        f.output.cancelPrintDialog();
    runGuarded([&f] {
        f.report.prepare();
        f.report.print();
    });
    QCOMPARE(f.prompts.shown().size(), 0);
    QCOMPARE(f.output.runs().size(), 1);
    const RecordingReportOutput::Run run = f.output.runs().first();
    QCOMPARE(run.kind, QStringLiteral("print"));
    QCOMPARE(run.dialogAsked, dialog);
    if (printed.isEmpty()) {
        QVERIFY(run.pdf.isEmpty());
        return;
    }
    QStringList slipsPrinted;
    for (const QString &page : PdfReadBack::pageTexts(run.pdf))
        slipsPrinted << page.mid(page.indexOf(QStringLiteral("单号:")) + 3, 2);
    QCOMPARE(slipsPrinted, printed);
}

void TestReport::printerThatCannotStart_data()
{
    QTest::addColumn<bool>("fromPreview");
    QTest::newRow("print") << false;
    QTest::newRow("print button of the preview") << true;
}

void TestReport::printerThatCannotStart()
{
    QFETCH(bool, fromPreview);
    ReportFixture f;
    f.use(slipTemplate(), slips({{"甲1"}}));
    f.report.setShowPrintDialog(false);
    // The output refuses the next print start, whether it comes from a direct print or from the
    // print button of the next preview.
    f.output.refuseNextPrint();
    if (fromPreview)
        f.output.pressPrintInNextPreview();
    runGuarded([&f, fromPreview] {
        f.report.prepare();
        fromPreview ? f.report.showPreview() : f.report.print();
    });
    // Both ways end in one error box, a recorded print run, and no PDF file on disk.
    QCOMPARE(f.prompts.messages(), QStringList{QStringLiteral("打印机无法开始打印！")});
    const RecordingReportOutput::Run run = f.output.runs().last();
    QCOMPARE(run.kind, QStringLiteral("print"));
    QVERIFY(!QFile::exists(run.pdf));
}

void TestReport::previewPrintButton_data()
{
    QTest::addColumn<bool>("dialog");
    QTest::newRow("print dialog on") << true;
    QTest::newRow("print dialog off") << false;
}

void TestReport::previewPrintButton()
{
    QFETCH(bool, dialog);
    ReportFixture f;
    f.use(slipTemplate(QStringLiteral("58mm")), slips({{"甲1"}, {"乙1"}, {"丙1"}}));
    f.report.setShowPrintDialog(dialog);
    runGuarded([&f] {
        f.report.prepare();
        f.report.showPreview();
    });
    // The first preview is a single run of kind preview with all three pages.
    QCOMPARE(f.output.runs().size(), 1);
    QCOMPARE(f.output.runs().first().kind, QStringLiteral("preview"));
    QCOMPARE(PdfReadBack::pageCount(f.output.runs().first().pdf), 3);

    if (dialog)
        f.output.answerPrintDialog();
    // This preview presses its print button, adding a preview run and a print run for three runs
    // in all. The print asks the dialog only when the setting is on and keeps the 58 mm width of
    // 164 pt.
    f.output.pressPrintInNextPreview();
    // No second prepare: the pages prepared for the first preview are printed again.
    runGuarded([&f] { f.report.showPreview(); });
    QCOMPARE(f.prompts.shown().size(), 0);
    QCOMPARE(f.output.runs().size(), 3);
    const RecordingReportOutput::Run printed = f.output.runs().last();
    QCOMPARE(printed.kind, QStringLiteral("print"));
    QCOMPARE(printed.dialogAsked, dialog);
    QCOMPARE(PdfReadBack::pageCount(printed.pdf), 3);
    QCOMPARE(qRound(PdfReadBack::pageSizes(printed.pdf).first().width()), 164);
}

void TestReport::systemPreviewPrintsThroughTheReport()
{
    // The system's own preview window: its print button prints through the report.
    TempProgramFolder folder;
    // Uses no fixture: preview is called on reportOutput() directly, with a callback that counts
    // print requests and keeps the layout it is given.
    Report report;
    QDir(folder.path()).mkpath(QStringLiteral("report"));
    QFile file(folder.file(QStringLiteral("report/t.html")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(slipTemplate().toUtf8());
    file.close();
    report.setDataSource(std::make_shared<FixedData>(slips({{"甲1"}, {"乙1"}})));
    QVERIFY(report.loadFromFile(QStringLiteral("report/t")));
    report.prepare();

    int printsAsked = 0;
    int pagesShown = -1;
    QString title;
    QSizeF paper;
    answerNextDialog<ReportPreviewWindow>([&](ReportPreviewWindow &window) {
        pagesShown = window.pageView()->pageCount();
        title = window.windowTitle();
        // Triggering the window's print action must call the callback once. The window is then
        // closed.
        window.findChild<QAction *>(QStringLiteral("actPrint"))->trigger();
        window.reject();
    });
    const ReportRun run{report.templateName(), report.prepared()->pageLayout(), report.prepared()->pageCount(),
                        report.documentName()};
    reportOutput().preview(run, *report.prepared(), [&](const QPageLayout &layout) {
        ++printsAsked;
        paper = layout.fullRectPoints().size();
    });
    // Two slips make two pages, the title is the template's base name, and the layout width is
    // that of 80 mm, 227 pt.
    QCOMPARE(pagesShown, 2);
    QCOMPARE(title, QStringLiteral("t"));
    QCOMPARE(printsAsked, 1);
    QCOMPARE(qRound(paper.width()), 227);
}

void TestReport::designerFollowsTypingAndSaves()
{
    ReportFixture f;
    const QString original = slipTemplate(QStringLiteral("58mm"));
    f.use(original, slips({{"甲1"}, {"乙1"}}));
    // The designer is created over the report and installed before design() opens its dialog.
    auto *designer = new ReportDesigner(&f.report);
    f.report.setDesigner(designer);

    answerNextDialog<ReportDesignerDialog>([&](ReportDesignerDialog &dialog) {
        QCOMPARE(dialog.windowTitle(), QStringLiteral("report/t.html"));
        QCOMPARE(dialog.editor()->toPlainText(), original);
        QVERIFY(dialog.showsPages());
        // The preview page count is waited for rather than read at once, since it may not be laid
        // out yet.
        QTRY_COMPARE_WITH_TIMEOUT(dialog.preview()->pageCount(), 2, WaitForConditionMs);

        // Types a paragraph right after <body>, whose six characters the + 6 skips.
        QVERIFY(typeIntoDesigner(dialog, int(original.indexOf(QStringLiteral("<body>")) + 6),
                                 QStringLiteral("<p>测试抬头</p>")));
        QVERIFY(dialog.showsPages());

        // The new paragraph stands outside the band, so it shows on both preview pages.
        const QStringList pages = designerPreviewPages(dialog);
        QCOMPARE(pages.size(), 2);
        QVERIFY2(pages.at(0).contains(QStringLiteral("测试抬头")) && pages.at(1).contains(QStringLiteral("测试抬头")),
                 qPrintable(pages.join(QStringLiteral("|"))));
        QVERIFY(pages.at(1).contains(QStringLiteral("乙1")));

        QTest::mouseClick(dialog.saveButton(), Qt::LeftButton);
        // Saving writes the edited text to report/t.html at once.
        QVERIFY(f.readTemplate(QStringLiteral("t.html")).contains(QStringLiteral("<body><p>测试抬头</p>")));
        QTest::mouseClick(dialog.closeButton(), Qt::LeftButton);
    });
    runGuarded([&f] { f.report.design(); });
    QCOMPARE(f.prompts.shown().size(), 0);
    // After the dialog closes, the report uses the saved text for printing as well.
    QVERIFY(f.report.templateText().contains(QStringLiteral("<p>测试抬头</p>")));
    QVERIFY(PdfReadBack::pageTexts(f.printed()).value(0).contains(QStringLiteral("测试抬头")));
}

void TestReport::designerKeepsUnparseableTextFromTheFile()
{
    ReportFixture f;
    const QString original = slipTemplate();
    f.use(original, slips({{"甲1"}}));
    f.report.setDesigner(new ReportDesigner(&f.report));

    answerNextDialog<ReportDesignerDialog>([&](ReportDesignerDialog &dialog) {
        // The spy is waited on after each typing step, so the checks run on a preview that has
        // caught up.
        QSignalSpy refreshed(&dialog, &ReportDesignerDialog::previewRefreshed);
        dialog.editor()->moveCursor(QTextCursor::End);
        // An opening section tag with no closing one makes the text unparseable, so the preview
        // shows the parse message instead of pages.
        typeText(dialog.editor(), QStringLiteral("{{#dtl}}"));
        QVERIFY(refreshed.wait(WaitForConditionMs));
        QVERIFY(!dialog.showsPages());
        QVERIFY2(dialog.message()->text().contains(QStringLiteral("Unclosed section \"dtl\"")),
                 qPrintable(dialog.message()->text()));

        // Saving unparseable text leaves the file as it was, and the message stays.
        QTest::mouseClick(dialog.saveButton(), Qt::LeftButton);
        QCOMPARE(f.readTemplate(QStringLiteral("t.html")), original);
        QVERIFY(!dialog.showsPages());
        QVERIFY(dialog.message()->text().contains(QStringLiteral("Unclosed section")));

        // Mended but not saved: closing drops it.
        typeText(dialog.editor(), QStringLiteral("{{/dtl}}<p>未保存</p>"));
        QVERIFY(refreshed.wait(WaitForConditionMs));
        QVERIFY(dialog.showsPages());
        QTest::mouseClick(dialog.closeButton(), Qt::LeftButton);
    });
    runGuarded([&f] { f.report.design(); });
    QCOMPARE(f.prompts.shown().size(), 0);
    // Neither the file nor the report's text took the mended but unsaved version.
    QCOMPARE(f.readTemplate(QStringLiteral("t.html")), original);
    QCOMPARE(f.report.templateText(), original);
}

namespace {

// A statement-like A4 template in bands; the detail band is one table row
// of text cells, or a paragraph.
QString bandTemplate(bool tableRow)
{
    // Both detail variants wrap the amount in the money section, so je prints with two decimals
    // either way. The cell variant right-aligns the amount with 2 pixels of padding.
    const QString detail = tableRow ? QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"2\"><tr>"
                                                     "<td width=\"30%\">{{spmc}}</td><td width=\"70%\" align=\"right\">"
                                                     "{{#money}}{{je}}{{/money}}</td></tr></table>")
                                    : QStringLiteral("<p>{{spmc}} <b>{{#money}}{{je}}{{/money}}</b></p>");
    // Page header and footer repeat on each sheet. The footer carries the sheet number, the sheet
    // count, and the number and count of sheets within the current header row.
    return paperHead(QStringLiteral("A4")) +
           QStringLiteral("<div data-band=\"page-header\" data-dataset=\"hdr\"><p>抬头{{djh}}</p><p>列标题</p></div>\n"
                          "<div data-band=\"master\" data-dataset=\"hdr\"><p>开始{{djh}}</p></div>\n"
                          "<div data-band=\"detail\" data-dataset=\"dtl\">%1</div>\n"
                          "<div data-band=\"master-footer\" data-dataset=\"hdr\"><p>合计{{djh}}</p></div>\n"
                          "<div data-band=\"page-footer\"><p>第 {{page}} 页 共 {{pages}} 页 本单 {{rowPage}}/{{rowPages}}</p></div>\n"
                          "</body></html>")
               .arg(detail);
}

ReportData linesWithAmounts(const QList<int> &linesPerSlip)
{
    QList<QStringList> goods;
    for (int lines : linesPerSlip)
        goods << goodsNames(QStringLiteral("甲"), lines);
    ReportData data = slips(goods);
    // Amounts are i + 0.5 as text (0.5, 1.5 and so on), which the money section prints as 0.50,
    // 1.50.
    for (ReportMasterRow &row : data.rows)
        for (int i = 0; i < row.details.size(); ++i)
            row.details[i].insert(QStringLiteral("je"), QString::number(i + 0.5));
    return data;
}

} // namespace

void TestReport::pageBandsRepeatOnEverySheet_data()
{
    QTest::addColumn<bool>("tableRow");
    QTest::newRow("detail row of text cells") << true;
    QTest::newRow("detail paragraph") << false;
}

void TestReport::pageBandsRepeatOnEverySheet()
{
    QFETCH(bool, tableRow);
    ReportFixture f;
    // 150 lines overflow A4, so the first slip spans several sheets and the three-line second slip
    // takes one more, at least four in all.
    f.use(bandTemplate(tableRow), linesWithAmounts({150, 3}));
    const QStringList pages = PdfReadBack::pageTexts(f.printed());
    QVERIFY2(pages.size() >= 4, qPrintable(QString::number(pages.size())));
    const int count = int(pages.size());
    int firstOfSecond = -1;
    for (int i = 0; i < count; ++i) {
        const QString &page = pages.at(i);
        // Every sheet repeats the column title and says which sheet of how many it is.
        QVERIFY2(page.contains(QStringLiteral("列标题")), qPrintable(page));
        QVERIFY2(page.contains(QStringLiteral("第 %1 页 共 %2 页").arg(i + 1).arg(count)), qPrintable(page));
        // The footer ends the sheet.
        QVERIFY(page.trimmed().endsWith(QStringLiteral("/%1").arg(i == count - 1 ? 1 : count - 1)));
        if (firstOfSecond < 0 && page.contains(QStringLiteral("抬头D2")))
            firstOfSecond = i;
    }
    // The second header row begins a sheet of its own, numbered within itself.
    QCOMPARE(firstOfSecond, count - 1);
    // The second slip's single sheet reads 1/1, and the first slip's sheets count to count − 1, so
    // with five sheets the first shows 1/4.
    QVERIFY(pages.last().contains(QStringLiteral("本单 1/1")));
    QVERIFY(pages.first().contains(QStringLiteral("本单 1/%1").arg(count - 1)));
    // The master footer of D1 comes on its last sheet, the one before the final sheet.
    QVERIFY(pages.at(count - 2).contains(QStringLiteral("合计D1")));
    // Every line once, whole on one sheet, with its amount, in order.
    const QString all = pages.mid(0, count - 1).join(QLatin1Char('\f'));
    // Only the first slip's sheets are searched, joined with form feeds.
    qsizetype at = -1;
    for (int i = 0; i < 150; ++i) {
        // For line i the pattern is the padded name, whitespace, then i followed by .50. For i = 0
        // that is 甲001, then 0.50.
        const QRegularExpression line(QStringLiteral("甲%1\\s+%2\\.50").arg(i + 1, 3, 10, QLatin1Char('0')).arg(i));
        const QRegularExpressionMatch m = line.match(all);
        QVERIFY2(m.hasMatch() && m.capturedStart() > at, qPrintable(line.pattern()));
        // Each line occurs exactly once, so none is repeated on a following sheet.
        QCOMPARE(all.count(line), 1);
        at = m.capturedStart();
    }
}

void TestReport::rollPagesMarkSeveralPages_data()
{
    QTest::addColumn<int>("slips");
    QTest::newRow("one page") << 1;
    QTest::newRow("two pages") << 2;
    QTest::newRow("three pages") << 3;
}

void TestReport::rollPagesMarkSeveralPages()
{
    QFETCH(int, slips);
    ReportFixture f;
    QList<int> lines;
    // Each slip has two lines and makes one roll page.
    for (int i = 0; i < slips; ++i)
        lines << 2;
    // These bands name no dataset. morePages opens only when the report has more than one page, so
    // a single slip prints no page mark.
    f.use(paperHead(QStringLiteral("58mm")) +
              QStringLiteral("<div data-band=\"master\"><p>单号:{{djh}}</p></div>"
                             "<div data-band=\"detail\"><p>{{spmc}}</p></div>"
                             "<div data-band=\"page-footer\">{{#morePages}}<p>页码 {{page}}/{{pages}}</p>{{/morePages}}</div>"
                             "</body></html>"),
          linesWithAmounts(lines));
    const QStringList pages = PdfReadBack::pageTexts(f.printed());
    QCOMPARE(pages.size(), slips);
    for (int i = 0; i < slips; ++i) {
        QVERIFY(pages.at(i).contains(QStringLiteral("甲002")));
        if (slips == 1)
            QVERIFY2(!pages.at(i).contains(QStringLiteral("页码")), qPrintable(pages.at(i)));
        else
            QVERIFY2(pages.at(i).contains(QStringLiteral("页码 %1/%2").arg(i + 1).arg(slips)), qPrintable(pages.at(i)));
    }
}

void TestReport::moneyHasTwoDecimals_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("shown");
    QTest::newRow("one decimal") << QVariant(QStringLiteral("12.5")) << QStringLiteral("[12.50]");
    QTest::newRow("whole") << QVariant(QStringLiteral("25")) << QStringLiteral("[25.00]");
    // Values are rounded to two decimals, so 66.666666666667 prints as 66.67. Text that is not a
    // number prints unchanged, and an absent value prints nothing.
    QTest::newRow("more decimals") << QVariant(QStringLiteral("66.666666666667")) << QStringLiteral("[66.67]");
    QTest::newRow("negative") << QVariant(QStringLiteral("-0.3")) << QStringLiteral("[-0.30]");
    QTest::newRow("already two") << QVariant(QStringLiteral("5.00")) << QStringLiteral("[5.00]");
    QTest::newRow("absent") << QVariant() << QStringLiteral("[]");
    QTest::newRow("not a number") << QVariant(QStringLiteral("小计")) << QStringLiteral("[小计]");
}

void TestReport::moneyHasTwoDecimals()
{
    QFETCH(QVariant, value);
    QFETCH(QString, shown);
    ReportData data = slips({{"甲1"}});
    data.rows[0].details[0].insert(QStringLiteral("je"), value);
    for (const QString &text :
         {bandTemplate(true), paperHead(QStringLiteral("80mm")) +
                                  QStringLiteral("{{#hdr}}{{#dtl}}<p>[{{#money}}{{je}}{{/money}}]</p>{{/dtl}}{{/hdr}}</body></html>")}) {
        // A fresh fixture for each template, so the two runs share no prepared state or recorded
        // runs.
        ReportFixture f;
        // In the banded table, text replacement puts the brackets around the cell content, so both
        // templates show the value between [ and ].
        f.use(text.contains(QStringLiteral("data-band")) ? QString(text).replace(QStringLiteral("align=\"right\">"), QStringLiteral("align=\"right\">["))
                                                                 .replace(QStringLiteral("{{/money}}</td>"), QStringLiteral("{{/money}}]</td>"))
                                                           : text,
              data);
        const QString page = PdfReadBack::pageTexts(f.printed()).value(0);
        QVERIFY2(page.contains(shown), qPrintable(page));
    }
}

void TestReport::pagesGiveTheirText()
{
    ReportFixture f;
    f.use(bandTemplate(true), linesWithAmounts({120}));
    runGuarded([&f] { f.report.prepare(); });
    const PreparedReport &pages = *f.report.prepared();
    // The prepared report is read through its ReportPages interface, which gives each page's
    // layout, text boxes and painting.
    const ReportPages &shown = pages;
    QVERIFY(shown.pageCount() >= 2);
    for (int i = 0; i < shown.pageCount(); ++i) {
        QCOMPARE(shown.pageLayout(i).fullRectPoints().size(), QSize(595, 842));
        const QList<ReportTextBox> boxes = shown.pageText(i);
        QVERIFY(!boxes.isEmpty());
        // The page header comes first and the page footer last on every page.
        QCOMPARE(boxes.first().text, QStringLiteral("抬头D1"));
        QVERIFY(boxes.last().text.startsWith(QStringLiteral("第 %1 页").arg(i + 1)));
        // Inside the sheet, in reading order, the amounts right of the names.
        for (const ReportTextBox &box : boxes)
            QVERIFY(QRectF(0, 0, 595, 842).contains(box.rect));
        // A box may start up to half a point above the one before it, so boxes on one line still
        // count as in reading order.
        for (int b = 1; b < boxes.size(); ++b)
            QVERIFY(boxes.at(b - 1).rect.top() <= boxes.at(b).rect.top() + 0.5);
    }
    const QList<ReportTextBox> first = shown.pageText(0);
    const auto name = std::find_if(first.begin(), first.end(), [](const ReportTextBox &b) { return b.text == QStringLiteral("甲001"); });
    QVERIFY(name != first.end());
    const ReportTextBox amount = *(name + 1);
    QCOMPARE(amount.text, QStringLiteral("0.50"));
    // The amount box follows its name box and lies to its right. The next check wants its right
    // edge near 595 − 28.35 − 1.5 = 565.15, within 3 points.
    QVERIFY(amount.rect.left() > name->rect.right());
    // Right-aligned: the amounts end where the page's text area ends.
    QVERIFY2(std::abs(amount.rect.right() - (595 - 28.35 - 2 * 0.75)) < 3, qPrintable(QString::number(amount.rect.right())));

    // Painted on an image at one point a pixel, the page shows ink.
    QImage image(595, 842, QImage::Format_RGB32);
    // The image starts white, so any other pixel counts as ink.
    image.fill(Qt::white);
    QPainter painter(&image);
    shown.paintPage(painter, 0);
    painter.end();
    bool ink = false;
    // Scans only the top 100 rows, where the page header is painted.
    for (int y = 0; y < 100 && !ink; ++y)
        for (int x = 0; x < 595 && !ink; ++x)
            ink = image.pixel(x, y) != qRgb(255, 255, 255);
    QVERIFY(ink);
}

void TestReport::templatesPastTheLimitsAreRefused_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("reason"); // empty: accepted

    const auto nested = [](int depth) {
        // Two levels are the html and body elements.
        return paperHead(QStringLiteral("58mm")) + QStringLiteral("{{#hdr}}") + QStringLiteral("<div>").repeated(depth - 2) +
               QStringLiteral("{{djh}}") + QStringLiteral("</div>").repeated(depth - 2) + QStringLiteral("{{/hdr}}");
    };
    // 20000 unclosed div elements, far past the depth limit, with no data section at all.
    QString deep = paperHead(QStringLiteral("58mm"));
    for (int i = 0; i < 20000; ++i)
        deep += QStringLiteral("<div>");
    QTest::newRow("nested 32 deep") << nested(32) << QString();
    QTest::newRow("nested 33 deep") << nested(33) << QStringLiteral("元素嵌套超过 32 层（第 2 行）");
    // The 20000-deep text is refused for depth as well, and no line number is checked.
    QTest::newRow("nested 20000 deep") << deep << QStringLiteral("元素嵌套超过 32 层");
    // Cells left open inside a table do not count as nesting, so 150 open cells are accepted.
    QTest::newRow("cells left open")
        << paperHead(QStringLiteral("58mm")) + QStringLiteral("<table>") +
               QStringLiteral("<tr><td>甲<td>乙<td>丙").repeated(50) + QStringLiteral("</table>{{#hdr}}{{djh}}{{/hdr}}")
        << QString();
    const QString filler = QStringLiteral("<p>一二三四五六七八九十</p>\n");
    // The filler is 38 bytes in UTF-8, so 26314 copies make 999,932 bytes and are accepted. The
    // next row's 28947 copies make 1,099,986 bytes and are refused.
    QTest::newRow("just under 1 MB")
        << paperHead(QStringLiteral("58mm")) + filler.repeated(1000000 / filler.toUtf8().size() - 1) +
               QStringLiteral("{{#hdr}}{{djh}}{{/hdr}}")
        << QString();
    QTest::newRow("over 1 MB") << paperHead(QStringLiteral("58mm")) + filler.repeated(1100000 / filler.toUtf8().size())
                               << QStringLiteral("模板文件超过 1 MB");
}

void TestReport::templatesPastTheLimitsAreRefused()
{
    QFETCH(QString, text);
    QFETCH(QString, reason);
    ReportFixture f;
    f.writeTemplate(QStringLiteral("t.html"), text);
    f.report.setDataSource(std::make_shared<FixedData>(slips({{"甲1"}})));
    runGuarded([&f] {
        // Loading succeeds even for text that is later refused. The refusal shows up as one error
        // box and no prepared report.
        QVERIFY(f.report.loadFromFile(QStringLiteral("report/t")));
        f.report.prepare();
    });
    if (reason.isEmpty()) {
        QCOMPARE(f.prompts.messages(), QStringList());
        // An accepted template yields one page for its one header row.
        QCOMPARE(f.report.prepared()->pageCount(), 1);
        return;
    }
    QCOMPARE(f.prompts.messages().size(), 1);
    const QString message = f.prompts.messages().first();
    QVERIFY2(message.startsWith(QStringLiteral("报表模板 %1 有错误：").arg(f.folder.file(QStringLiteral("report/t.html")))),
             qPrintable(message));
    QVERIFY2(message.contains(reason), qPrintable(message));
    QVERIFY(!f.report.prepared());
}

void TestReport::contentOutsideTheBandsIsRefused_data()
{
    QTest::addColumn<QString>("before");    // line 2, before the first band
    QTest::addColumn<QString>("between");   // line 4, between the two bands
    QTest::addColumn<QString>("after");     // line 6, after the last band
    QTest::addColumn<QString>("afterBody"); // line 8, after </body>
    QTest::addColumn<int>("line");          // of the stray content; 0: the template prints

    QTest::newRow("text before the first band") << "公司名称" << "" << "" << "" << 2;
    QTest::newRow("text between bands") << "" << "  合计：" << "" << "" << 4;
    QTest::newRow("text after the last band") << "" << "" << "谢谢惠顾" << "" << 6;
    QTest::newRow("text after the body") << "" << "" << "" << "页尾" << 8;
    QTest::newRow("a field between bands") << "" << "{{djh}}" << "" << "" << 4;
    QTest::newRow("a picture between bands") << "" << "<p><img src=\"logo.bmp\"></p>" << "" << "" << 4;
    QTest::newRow("text below a comment of two lines") << "" << "<!-- 合计\n写在这里 -->\n<p>小计</p>" << "" << "" << 6;
    // Whitespace, including a full-width space, does not count as content.
    QTest::newRow("whitespace") << " \t" << "\n\n　" << "  " << "\n" << 0;
    // Comments, line breaks, empty paragraphs and a non-breaking space do not count either.
    QTest::newRow("comments, breaks and empty paragraphs")
        << "<!-- 抬头 -->" << "<br><p></p>&nbsp;" << "<!--\n页尾\n-->" << "<!-- 结束 -->" << 0;
}

// A banded template prints only its bands: what stands outside them would be
// dropped without a word, so the template is refused.
void TestReport::contentOutsideTheBandsIsRefused()
{
    QFETCH(QString, before);
    QFETCH(QString, between);
    QFETCH(QString, after);
    QFETCH(QString, afterBody);
    QFETCH(int, line);
    const QString text = QStringLiteral("<html><head><meta name=\"paper\" content=\"A4\"><title>单据</title>"
                                        "<style>p { margin: 0px; }</style></head><body>\n%1\n"
                                        "<div data-band=\"page-header\"><p>抬头{{djh}}</p></div>\n%2\n"
                                        "<div data-band=\"detail\" data-dataset=\"dtl\"><p>{{spmc}}</p></div>\n%3\n"
                                        "</body>\n%4\n</html>\n")
                             .arg(before, between, after, afterBody);
    ReportFixture f;
    f.use(text, slips({{"甲1"}}));
    const QString pdf = f.printed();
    if (line == 0) {
        QCOMPARE(f.prompts.messages(), QStringList());
        const QString page = PdfReadBack::pageTexts(pdf).value(0);
        QVERIFY2(page.contains(QStringLiteral("抬头D1")) && page.contains(QStringLiteral("甲1")), qPrintable(page));
        return;
    }
    // A refused template prints nothing, and its message names the line of the stray content.
    QVERIFY(pdf.isEmpty());
    QCOMPARE(f.prompts.messages(),
             QStringList{QStringLiteral("报表模板 %1 有错误：第 %2 行的内容不在任何区域中")
                             .arg(f.folder.file(QStringLiteral("report/t.html")))
                             .arg(line)});
    QVERIFY(!f.report.prepared());
}

void TestReport::shrinkingCellsOnlyWhereTheyCanShrink_data()
{
    QTest::addColumn<QString>("paper");
    QTest::addColumn<QString>("header"); // line 2
    QTest::addColumn<QString>("detail"); // line 3
    QTest::addColumn<QString>("reason"); // empty: the template prints
    QTest::addColumn<bool>("lines");     // the slip has a line to print

    // Two cells show the same value, one 120 wide at its own size and one 60 wide marked to
    // shrink.
    const QString row = QStringLiteral("<table cellpadding=\"0\"><tr><td width=\"120\">{{spmc}}</td>"
                                       "<td width=\"60\" data-fit=\"shrink\">{{spmc}}</td></tr></table>");
    const QString onCells = QStringLiteral("第 %1 行的 data-fit 只能用在 detail 段落的单元格上，且该段落是一行只有文字和字段的表格");
    // Accepted whether or not the slip has a detail line.
    QTest::newRow("a cell of a text row") << "A4" << "<p>{{djh}}</p>" << row << "" << true;
    QTest::newRow("a cell of a text row, no lines") << "A4" << "<p>{{djh}}</p>" << row << "" << false;
    // A data-fit written inside a comment is ignored.
    QTest::newRow("written in a comment")
        << "A4" << "<!-- <th data-fit=\"grow\"> --><p>{{djh}}</p>" << "<table><tr><td>{{spmc}}</td></tr></table>" << ""
        << true;
    // The refused rows follow: a column title in the header, markup inside the cell, the mark on
    // the table itself, a value other than shrink, roll paper, and a bordered table.
    QTest::newRow("a column title")
        << "A4" << "<table><tr><th data-fit=\"shrink\">编号</th></tr></table>" << row << onCells.arg(2) << true;
    QTest::newRow("a detail cell holding markup")
        << "A4" << "<p>{{djh}}</p>" << "<table><tr><td data-fit=\"shrink\"><b>{{spmc}}</b></td></tr></table>"
        << onCells.arg(3) << true;
    QTest::newRow("the detail's table")
        << "A4" << "<p>{{djh}}</p>" << "<table data-fit=\"shrink\"><tr><td>{{spmc}}</td></tr></table>"
        << onCells.arg(3) << true;
    QTest::newRow("an unknown way to fit")
        << "A4" << "<p>{{djh}}</p>" << QString(row).replace("shrink", "grow")
        << "第 3 行的 data-fit=\"grow\" 无法识别，只能是 data-fit=\"shrink\"" << true;
    QTest::newRow("roll paper") << "58mm" << "<p>{{djh}}</p>" << row
                                << "第 3 行的 data-fit 只能用在 A4 模板上：卷纸上的明细不按单元格排版" << true;
    // Unlike the other refusals, the border message names no line.
    QTest::newRow("a table with borders")
        << "A4" << "<p>{{djh}}</p>" << QString(row).replace("<table ", "<table border=\"1\" ")
        << "data-fit 只能用在按一行文字排版的 detail 表格上（表格无边框，单元格无底色）" << true;
}

// A cell marked to shrink its text shrinks it wherever a template may mark
// it, and a mark it could not honour is refused, never left without effect.
void TestReport::shrinkingCellsOnlyWhereTheyCanShrink()
{
    QFETCH(QString, paper);
    QFETCH(QString, header);
    QFETCH(QString, detail);
    QFETCH(QString, reason);
    QFETCH(bool, lines);
    const QString text = paperHead(paper) + QStringLiteral("<div data-band=\"page-header\">%1</div>\n"
                                                           "<div data-band=\"detail\">%2</div>\n</body></html>\n")
                                                .arg(header, detail);
    ReportFixture f;
    // The same code fills both cells of the detail line.
    const QString code = QStringLiteral("16901234567892");
    f.use(text, slips({lines ? QStringList{code} : QStringList()}));
    const QString pdf = f.printed();
    if (!reason.isEmpty()) {
        QVERIFY(pdf.isEmpty());
        QCOMPARE(f.prompts.messages(),
                 QStringList{QStringLiteral("报表模板 %1 有错误：%2")
                                 .arg(f.folder.file(QStringLiteral("report/t.html")), reason)});
        return;
    }
    QCOMPARE(f.prompts.messages(), QStringList());
    const QString page = PdfReadBack::pageTexts(pdf).value(0);
    QVERIFY2(page.contains(QStringLiteral("D1")), qPrintable(page));
    QCOMPARE(page.contains(code), lines);
    // Without a line only the header prints. With one, the next check wants a text line holding
    // the whole code once or twice and nothing else, so neither cell broke it apart.
    if (!lines)
        return;
    // The code at its own size in the wide cell, shrunk whole in the narrow one.
    QVERIFY2(page.contains(QRegularExpression(QStringLiteral("^\\s*%1(\\s+%1)?\\s*$").arg(code),
                                              QRegularExpression::MultilineOption)),
             qPrintable(page));
}

void TestReport::printersThatRefuseThePaper_data()
{
    QTest::addColumn<QString>("paper");
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("takesAnySize");
    QTest::addColumn<QList<QSizeF>>("listed"); // millimetres
    QTest::addColumn<QSizeF>("printedOn");     // points; empty: refused
    QTest::addColumn<int>("sheets");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QPageLayout>("setup"); // the paper a page setup chose; invalid: none

    // Sizes are in millimetres. The 58 roll also lists A4, the 80 roll does not.
    const QList<QSizeF> roll58{{58, 200}, {58, 297}, {210, 297}};
    const QList<QSizeF> roll80{{80, 200}, {80, 297}};
    const QList<QSizeF> a4only{{210, 297}};
    // Converts millimetres to points at 72 per inch, so 58 × 200 mm is about 164 × 567 pt.
    const auto pt = [](double wMm, double hMm) { return QSizeF(wMm / 25.4 * 72, hMm / 25.4 * 72); };
    // A printer that takes any size gets the prepared page size, so printedOn is left empty here.
    QTest::newRow("takes any size") << "58mm" << 3 << true << QList<QSizeF>{} << QSizeF() << 1 << QString() << QPageLayout();
    QTest::newRow("58 roll, short slip") << "58mm" << 3 << false << roll58 << pt(58, 200) << 1 << QString() << QPageLayout();
    // A slip too long for a 200 mm sheet goes on 297 mm sheets, more than one of them, as sheets 0
    // asks.
    QTest::newRow("58 roll, long slip") << "58mm" << 120 << false << roll58 << pt(58, 297) << 0 << QString() << QPageLayout();
    // A narrower template prints on the wider roll.
    QTest::newRow("58 template, 80 roll") << "58mm" << 3 << false << roll80 << pt(80, 200) << 1 << QString() << QPageLayout();
    // A wider template is refused on a narrower roll even when the printer also lists A4.
    QTest::newRow("80 template, 58 roll and A4") << "80mm" << 3 << false << roll58 << QSizeF() << 0
                                                 << QStringLiteral("打印机“小票机”不支持80mm纸张") << QPageLayout();
    QTest::newRow("80 template, only 58") << "80mm" << 3 << false << QList<QSizeF>{{58, 200}, {58, 297}} << QSizeF() << 0
                                          << QStringLiteral("打印机“小票机”不支持80mm纸张") << QPageLayout();
    QTest::newRow("A4 template, roll printer") << "A4" << 3 << false << roll80 << QSizeF() << 0
                                               << QStringLiteral("打印机“小票机”不支持A4纸张") << QPageLayout();
    QTest::newRow("A4 template, A4 printer") << "A4" << 3 << false << a4only << pt(210, 297) << 1 << QString() << QPageLayout();
    const QMarginsF margins(10, 10, 10, 10);
    // After a page setup the setup's paper counts: A5 on an A4-only printer prints on A4, and a
    // landscape A4 setup turns the sheet to 297 × 210 mm.
    QTest::newRow("A5 page setup, printer without A5")
        << "A4" << 3 << false << a4only << pt(210, 297) << 1 << QString()
        << QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Portrait, margins, QPageLayout::Millimeter);
    QTest::newRow("landscape page setup, A4 printer")
        << "A4" << 3 << false << a4only << pt(297, 210) << 1 << QString()
        << QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, margins, QPageLayout::Millimeter);
}

void TestReport::printersThatRefuseThePaper()
{
    QFETCH(QString, paper);
    QFETCH(int, lines);
    QFETCH(bool, takesAnySize);
    QFETCH(QList<QSizeF>, listed);
    QFETCH(QSizeF, printedOn);
    QFETCH(int, sheets);
    QFETCH(QString, message);
    QFETCH(QPageLayout, setup);
    ReportFixture f;
    // The printer name appears in the expected refusal messages.
    PrinterPapers printer{QStringLiteral("小票机"), takesAnySize, {}};
    for (const QSizeF &size : listed)
        printer.sizes << QPageSize(size, QPageSize::Millimeter);
    f.output.useStandInPrinter(printer);
    f.use(slipTemplate(paper), slips({goodsNames(QStringLiteral("甲"), lines)}));
    QString pdf;
    // A valid layout means a page setup, and relayout must run between prepare and print, so
    // printed() cannot be used here.
    if (setup.isValid()) {
        f.report.setShowPrintDialog(false);
        runGuarded([&] {
            f.report.prepare();
            f.report.relayout(setup);
            f.report.print();
        });
        pdf = f.output.runs().isEmpty() ? QString() : f.output.runs().last().pdf;
    } else {
        pdf = f.printed();
    }
    if (!message.isEmpty()) {
        QCOMPARE(f.prompts.messages().size(), 1);
        QVERIFY2(f.prompts.messages().first().startsWith(message), qPrintable(f.prompts.messages().first()));
        QVERIFY(pdf.isEmpty());
        return;
    }
    QCOMPARE(f.prompts.messages(), QStringList());
    const QList<QSizeF> sizes = PdfReadBack::pageSizes(pdf);
    // Every sheet must match the wanted size to the rounded point.
    const QSizeF wanted = takesAnySize ? f.report.prepared()->pageLayout().fullRectPoints().size() : printedOn;
    for (const QSizeF &size : sizes) {
        QCOMPARE(qRound(size.width()), qRound(wanted.width()));
        QCOMPARE(qRound(size.height()), qRound(wanted.height()));
    }
    // A positive sheets count is checked exactly, while 0 only asks for more than one sheet.
    if (sheets > 0)
        QCOMPARE(sizes.size(), sheets);
    else
        QVERIFY(sizes.size() > 1);
    // Nothing of the slip is lost over the sheets.
    const QString all = PdfReadBack::pageTexts(pdf).join(QLatin1Char('\f'));
    for (const QString &name : goodsNames(QStringLiteral("甲"), lines))
        QVERIFY2(all.contains(name), qPrintable(name));
}

void TestReport::longPreparationKeepsTheWindowRunning()
{
    ReportFixture f;
    f.use(bandTemplate(false), linesWithAmounts({4000}));
    int ticks = 0;
    QTimer timer;
    // The timer counts only when events are processed, so any tick during prepare shows that
    // preparing lets events through.
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start(10);
    QElapsedTimer clock;
    clock.start();
    runGuarded([&f] { f.report.prepare(); });
    const qint64 took = clock.elapsed();
    timer.stop();
    // 4000 lines give more than ten A4 sheets.
    QVERIFY(f.report.prepared()->pageCount() > 10);
    // The timer ran while the pages were laid out.
    QVERIFY2(ticks > 0, qPrintable(QStringLiteral("%1 ticks in %2 ms").arg(ticks).arg(took)));
}

QTEST_MAIN(TestReport)
#include "tst_report.moc"
