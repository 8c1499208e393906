/*
 * Tests the shipped report templates end to end. Each test fills the print tables or a fixed
 * statement data source, loads a template into a Report, prints it without a dialog, and reads the
 * recorded PDF back to check texts, page counts, sizes, word boxes and pictures. DeskWithTemplates
 * builds a desk window on a fresh test database and copies the templates into that database's
 * folder. The statement tests instead use a standalone Report in a temporary program folder,
 * optionally relaid out to another paper after prepare(). The fixture owns the GlobalSettings
 * global, so only one fixture may exist at a time.
 */
#include "core/DataMod.h"
#include "core/Global.h"
#include "core/MainWindow.h"
#include "platform/Errors.h"
#include "platform/PreparedReport.h"
#include "platform/Report.h"
#include "platform/ReportDesigner.h"
#include "support/PdfReadBack.h"
#include "support/RecordingReportOutput.h"
#include "support/ScriptedPrompts.h"
#include "support/StatementReportData.h"
#include "support/TempProgramFolder.h"
#include "support/TestDatabase.h"

#include <QBuffer>
#include <QImage>
#include <QRegularExpression>
#include <QtTest>
#include <memory>

namespace {

// Goes into each header row's gsmc, and shippedTemplates expects it on every printed page.
const QString CompanyName = QStringLiteral("康宁大药房");

// A chequered square picture of that many pixels a side.
QByteArray jpegPicture(int side = 120)
{
    // Squares are 20 px. Only whole squares are drawn, so with side 64 the rows y = 0, 20, 40 get
    // squares and a 4 px strip on the right and bottom stays white.
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    // Each square row starts at x = 0 or x = 20 by parity and steps 40, so black and white squares
    // alternate within a row and between rows.
    for (int y = 0; y + 20 <= side; y += 20)
        for (int x = (y / 20 % 2) * 20; x + 20 <= side; x += 40)
            for (int dy = 0; dy < 20; ++dy)
                for (int dx = 0; dx < 20; ++dx)
                    image.setPixel(x + dx, y + dy, qRgb(0, 0, 0));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // JPEG at quality 98. If encoding fails, the bytes stay as written so far, possibly empty.
    image.save(&buffer, "JPG", 98);
    return bytes;
}

// The desk's window on a fresh database, with the shipped templates in the
// program folder's report/.
struct DeskWithTemplates {
    // Members are built in declaration order, so data, prompts and output already exist when the
    // body creates the window.
    DeskWithTemplates()
    {
        GlobalSettings = new TGlobal;
        window = std::make_unique<TFormmain>(ProgramKind::Desk);
        // The templates land in the test database's folder; print() later loads them by their
        // "report/..." names.
        copyShippedTemplates(data.folder());
    }
    // The window is destroyed first, then the global settings; the remaining members go after the
    // body, in reverse declaration order.
    ~DeskWithTemplates()
    {
        window.reset();
        delete GlobalSettings;
        GlobalSettings = nullptr;
    }

    // Looked up by object name on every call, so each caller gets the window's current report
    // component.
    Report &report() { return *window->findChild<Report *>(QStringLiteral("rmkdst")); }

    // Columns come from the map's keys, which QVariantMap keeps sorted. For {zdjh, djh} this
    // builds "insert into t(djh,zdjh) values(:djh,:zdjh)" and binds each value to its named
    // parameter.
    void insert(const QString &table, const QVariantMap &values)
    {
        const QStringList columns = values.keys();
        QStringList parameters;
        for (const QString &column : columns)
            parameters << QLatin1Char(':') + column;
        data.exec(QStringLiteral("insert into %1(%2) values(%3)")
                      .arg(table, columns.join(QLatin1Char(',')), parameters.join(QLatin1Char(','))),
                  values);
    }

    // A slip of lines G01 … of 2 × 1.25 on pages of five lines, written as
    // the print with preview writes it (preview) or as the direct print does.
    void fillSlip(int lines, bool preview)
    {
        // Both print tables are emptied first, so a second call replaces the slip rather than
        // adding to it.
        data.exec(QStringLiteral("delete from tb_khb"));
        data.exec(QStringLiteral("delete from tb_mxb"));
        const QString slip = QStringLiteral("20261212000001");
        // Five lines a page, rounded up: 12 lines give 3 pages, 4 lines give 1.
        const int pages = (lines + 4) / 5;
        for (int line = 1; line <= lines; ++line) {
            QVariantMap row{{"djh", slip},      {"khmc", "张三丰"},
                            {"khzjh", ""},      {"khdh", "13800138000"},
                            {"khdz", "河西路8号"}, {"drq", "2026-12-12"},
                            {"jsr", "王收银"},  {"spmc", QStringLiteral("G%1").arg(line, 2, 10, QLatin1Char('0'))},
                            {"spzjh", "G"},     {"xhgg", ""},
                            {"dw", "盒"},       {"dj", "1.25"},
                            {"sl", "2"},        {"je", "2.50"},
                            {"jedx", "贰元伍角整"}, {"bz", ""},
                            {"zdjh", QStringLiteral("%1_%2").arg(slip).arg((line - 1) / 5 + 1)}};
            // Only the preview writes these detail fields, including ixh as the line's running
            // number.
            if (preview) {
                row.insert(QStringLiteral("zkhje"), QStringLiteral("2.50"));
                row.insert(QStringLiteral("skfs"), QStringLiteral("现金"));
                row.insert(QStringLiteral("ixh"), line);
                row.insert(QStringLiteral("zhdj"), QStringLiteral("1.25"));
            }
            insert(QStringLiteral("tb_mxb"), row);
        }
        // Each line is 2 × 1.25 = 2.50, so the total is lines × 5 / 2 in integers: 12 lines give
        // "30.00". That is the amount shippedTemplates looks for on every page.
        const QString total = QStringLiteral("%1.00").arg(lines * 5 / 2);
        // One header row per page, each carrying the same slip figures and its own zdjh.
        for (int page = 1; page <= pages; ++page) {
            // The preview writes labelled customer fields and the date with a time; the direct
            // print writes bare values.
            QVariantMap header{{"khmc", preview ? "客户名称:张三丰" : "张三丰"},
                               {"khdh", preview ? "客户电话:13800138000" : "13800138000"},
                               {"khdz", "河西路8号"},
                               {"gsmc", CompanyName},
                               {"jsr", "王收银"},
                               {"drq", preview ? "2026-12-12 14:05:09" : "2026-12-12"},
                               {"djh", slip},
                               {"gsdh", "0571-88886666"},
                               {"gsdz", "杭州市河西路8号"},
                               {"jedx", "叁拾元整"},
                               {"zdjh", QStringLiteral("%1_%2").arg(slip).arg(page)},
                               {"zje", total},
                               {"zsl", QString::number(lines * 2)},
                               {"ywy", "李业务"},
                               {"sgdh", "007"}};
            if (preview) {
                header.insert(QStringLiteral("zkhje"), total);
                header.insert(QStringLiteral("skje"), QStringLiteral("50.00"));
                header.insert(QStringLiteral("zlje"), QStringLiteral("20.00"));
                header.insert(QStringLiteral("skfs"), QStringLiteral("现金"));
                header.insert(QStringLiteral("zjs"), lines);
                header.insert(QStringLiteral("bzsm"), QStringLiteral("备注:少冰"));
                header.insert(QStringLiteral("zbh"), QStringLiteral("桌号:A3"));
                // Only page 1's header gets a picture, of pictureSide pixels. That is why
                // shippedTemplates expects images per page of 1, 0, 0.
                if (page == 1)
                    header.insert(QStringLiteral("tp"), jpegPicture(pictureSide));
            }
            insert(QStringLiteral("tb_khb"), header);
        }
    }

    // Prepares the template and prints it without dialog; the PDF written.
    QString print(const QString &name)
    {
        // A failing QVERIFY returns only from this lambda; the PDF lookup below still runs, and
        // the test itself records the failure.
        runGuarded([this, name] {
            QVERIFY(report().loadFromFile(name));
            report().setShowPrintDialog(false);
            report().prepare();
            report().print();
        });
        // Empty when nothing was printed; otherwise the PDF of the most recent recorded run.
        return output.runs().isEmpty() ? QString() : output.runs().last().pdf;
    }

    // Read by fillSlip(); a test must set it before filling the slip.
    int pictureSide = 120;
    TestDataModule data{QStringLiteral("Quendel")};
    ScriptedPrompts prompts;
    RecordingReportOutput output;
    // Declared last, so it is created after and destroyed before the members above.
    std::unique_ptr<TFormmain> window;
};

// The widest sale line a statement prints, its goods carrying that code.
QVariantMap largestSaleWithCode(const QString &code)
{
    // ddsl and ddje go in as doubles but dj as a string. The statement is expected to print all
    // three as 999999999.99.
    const double most = 999999999.99;
    return {{"strdrq", "2026-12-12"}, {"ddbh", "20261212999999"}, {"spmc", "布洛芬缓释胶囊"}, {"xhgg", code},
            {"dw", "公斤"}, {"ddsl", most}, {"dj", "999999999.99"}, {"ddje", most}, {"bzsm", "加急"}};
}

// The cells of largestSaleWithCode()'s line in column order, empty columns left out; the code sits
// between the goods name and the unit.
QStringList largestSalePrinted(const QString &code)
{
    return {"2026-12-12", "20261212999999", "布洛芬缓释胶囊", code, "公斤", "999999999.99", "999999999.99",
            "999999999.99", "加急"};
}

// The layouts a page setup offers for the statement; invalid: the template's own A4.
struct StatementPaper {
    const char *name;
    // Default-constructed, the layout is invalid, and callers take that to mean: keep the
    // template's own A4.
    QPageLayout layout;
};
QList<StatementPaper> statementPapers()
{
    // 10 mm on every side for each explicit paper.
    const QMarginsF margins(10, 10, 10, 10);
    return {
        {"A4", QPageLayout()},
        {"A4 landscape", QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, margins, QPageLayout::Millimeter)},
        {"A5", QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Portrait, margins, QPageLayout::Millimeter)},
        {"A5 landscape", QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Landscape, margins, QPageLayout::Millimeter)},
    };
}

// The statement of two lines with that line between them, printed on the
// paper (invalid: the template's own) to a PDF; its file.
QString printStatementWith(Report &report, RecordingReportOutput &output, const QVariantMap &line,
                           const QPageLayout &paper)
{
    ReportData data = statementReportData(2);
    // The given line goes in at index 1 of the first header's details, between the two generated
    // lines.
    data.rows.first().details.insert(1, line);
    // The data source is set before the template loads, and the fixed data is shared with the
    // report.
    report.setDataSource(std::make_shared<FixedReportData>(data));
    // A template that fails to load gives an empty path, which callers check with isEmpty().
    if (!report.loadFromFile(QStringLiteral("report/sdgck2w_dz")))
        return {};
    report.prepare();
    // The relayout comes after prepare(), so it works on the prepared pages.
    if (paper.isValid())
        report.relayout(paper);
    report.setShowPrintDialog(false);
    report.print();
    return output.runs().isEmpty() ? QString() : output.runs().last().pdf;
}

// The words of the printed code in the widest sale's row of a statement from
// printStatementWith(), top to bottom and left to right, and the boxes of
// the cells beside it: the goods name and the unit.
struct PrintedCode {
    QList<PdfReadBack::PageBox> pieces;
    QRectF name;
    QRectF unit;
};
PrintedCode printedCode(const QString &pdf, const QString &code)
{
    // All words of the PDF with their pages and boxes; only the first page's statement is
    // expected.
    const QList<PdfReadBack::PageBox> words = PdfReadBack::wordBoxes(pdf);
    // Finds the first word whose text matches exactly; a missing word gives a null rect.
    const auto wordBox = [&words](const QString &text) {
        for (const PdfReadBack::PageBox &word : words)
            if (word.text == text)
                return word.rect;
        return QRectF();
    };
    PrintedCode printed{{}, wordBox(QStringLiteral("布洛芬缓释胶囊")), wordBox(QStringLiteral("公斤"))};
    // The code's row runs from the widest sale's order number down to the next statement line's
    // number. The 1 pt of slack below accepts pieces set slightly higher than that number.
    const double rowTop = wordBox(QStringLiteral("20261212999999")).top();
    const double nextRowTop = wordBox(statementLineNumber(2)).top();
    // A piece must lie strictly between the goods name and the unit, and its text must be a
    // substring of the code. Each wrapped line of the code is one word in the PDF.
    for (const PdfReadBack::PageBox &word : words)
        if (word.rect.top() >= rowTop - 1 && word.rect.top() < nextRowTop && word.rect.left() > printed.name.right() &&
            word.rect.right() < printed.unit.left() && code.contains(word.text))
            printed.pieces << word;
    // Tops within 1 pt count as the same line, ordered left to right; otherwise the higher piece
    // comes first. Pieces at tops 100.4 and 100.9 are therefore ordered by x.
    const auto readingOrder = [](const PdfReadBack::PageBox &a, const PdfReadBack::PageBox &b) {
        if (std::abs(a.rect.top() - b.rect.top()) > 1)
            return a.rect.top() < b.rect.top();
        return a.rect.left() < b.rect.left();
    };
    std::sort(printed.pieces.begin(), printed.pieces.end(), readingOrder);
    return printed;
}

// Goods found are listed in numeric order G01…G12, not in page order. Twelve is the most lines any
// test writes.
QStringList goodsOn(const QString &page)
{
    QStringList goods;
    for (int line = 1; line <= 12; ++line) {
        const QString name = QStringLiteral("G%1").arg(line, 2, 10, QLatin1Char('0'));
        if (page.contains(name))
            goods << name;
    }
    return goods;
}

} // namespace

// Each test slot with a _data twin runs once per row that the twin adds.
class TestReportTemplates : public QObject {
    Q_OBJECT

private slots:
    void datasetsReadThePrintTables();
    void datasetsReadInsideTheWriteTransaction();
    void shippedTemplates_data();
    void shippedTemplates();
    void singlePageSlipsHaveNoPageMark_data();
    void singlePageSlipsHaveNoPageMark();
    void pictureStandsInTheSlipsFlow_data();
    void pictureStandsInTheSlipsFlow();
    void statementColumnsHoldTheirContent_data();
    void statementColumnsHoldTheirContent();
    void longCodeWrapsInEvenLines_data();
    void longCodeWrapsInEvenLines();
};

void TestReportTemplates::datasetsReadThePrintTables()
{
    // Header rows are inserted K_2 before K_1, and details are mixed across headers with and
    // without ixh.
    DeskWithTemplates desk;
    // Header rows in the order written, not by key; details by key, ixh, then as written.
    desk.insert(QStringLiteral("tb_khb"), {{"zdjh", "K_2"}, {"djh", "K"}, {"zjs", 12}, {"khmc", ""}});
    desk.insert(QStringLiteral("tb_khb"), {{"zdjh", "K_1"}, {"ddsl", 0}, {"ddje", 2.5}, {"tp", QByteArray("\x01\x02")}});
    desk.insert(QStringLiteral("tb_mxb"), {{"zdjh", "K_1"}, {"spmc", "c"}, {"ixh", 3}});
    desk.insert(QStringLiteral("tb_mxb"), {{"zdjh", "K_1"}, {"spmc", "a"}, {"ixh", 1}});
    desk.insert(QStringLiteral("tb_mxb"), {{"zdjh", "K_2"}, {"spmc", "x1"}});
    desk.insert(QStringLiteral("tb_mxb"), {{"zdjh", "K_1"}, {"spmc", "b"}, {"ixh", 2}, {"yfkje", 1234.5678}});
    desk.insert(QStringLiteral("tb_mxb"), {{"zdjh", "K_2"}, {"spmc", "x2"}});
    // A detail whose zdjh has no header row; the check on rows.size() shows it is left out.
    desk.insert(QStringLiteral("tb_mxb"), {{"zdjh", "K_9"}, {"spmc", "orphan"}});

    // The window must carry the designer component as well as the report.
    QVERIFY(desk.window->findChild<ReportDesigner *>(QStringLiteral("RMDesigner1")));
    // The dataset names and rows read below are what the templates bind to.
    const ReportData data = desk.report().readData();
    QCOMPARE(data.masterName, QStringLiteral("qkhdb_s"));
    QCOMPARE(data.detailName, QStringLiteral("qdddb_s"));
    QCOMPARE(data.rows.size(), 2);
    auto goods = [&data](int header) {
        QStringList names;
        for (const QVariantMap &detail : data.rows.at(header).details)
            names << detail.value(QStringLiteral("spmc")).toString();
        return names;
    };
    // Header fields come back as strings (12 becomes "12"). An empty column stays an empty string,
    // while an unset column is null.
    const QVariantMap first = data.rows.at(0).fields;
    QCOMPARE(first.value(QStringLiteral("zdjh")), QVariant(QStringLiteral("K_2")));
    QCOMPARE(first.value(QStringLiteral("zjs")), QVariant(QStringLiteral("12")));
    QCOMPARE(first.value(QStringLiteral("khmc")), QVariant(QString()));
    QVERIFY(first.value(QStringLiteral("gsmc")).isNull());
    QCOMPARE(goods(0), (QStringList{"x1", "x2"}));
    const QVariantMap second = data.rows.at(1).fields;
    QCOMPARE(second.value(QStringLiteral("ddsl")), QVariant(QStringLiteral("0")));
    QCOMPARE(second.value(QStringLiteral("ddje")), QVariant(QStringLiteral("2.5")));
    // The picture column keeps its bytes rather than becoming text.
    QCOMPARE(second.value(QStringLiteral("tp")), QVariant(QByteArray("\x01\x02")));
    // K_1's details follow ixh 1, 2, 3 although they were inserted c, a, b. K_2's details, without
    // ixh, keep insertion order.
    QCOMPARE(goods(1), (QStringList{"a", "b", "c"}));
    // Details are strings too: 1234.5678 keeps all four decimals and ixh 2 becomes "2".
    QCOMPARE(data.rows.at(1).details.at(1).value(QStringLiteral("yfkje")), QVariant(QStringLiteral("1234.5678")));
    QCOMPARE(data.rows.at(1).details.at(1).value(QStringLiteral("ixh")), QVariant(QStringLiteral("2")));

    // Read afresh every time.
    desk.data.exec(QStringLiteral("delete from tb_mxb where spmc= 'x2'"));
    // A second read sees the deletion: K_2 now has only x1.
    QCOMPARE(desk.report().readData().rows.at(0).details.size(), 1);
    // Reading leaves both data module queries closed.
    QVERIFY(!DemoDM->qkh->isOpen());
    QVERIFY(!DemoDM->qdd->isOpen());
}

void TestReportTemplates::datasetsReadInsideTheWriteTransaction()
{
    DeskWithTemplates desk;
    // The header row is written through the data module's insert query inside the write
    // transaction and read before it ends.
    inWriteTransaction([&desk] {
        DemoDM->qin->setSql(QStringLiteral("insert into tb_khb(zdjh,djh) values(:zdjh,:djh)"));
        DemoDM->qin->setParam(QStringLiteral("zdjh"), QStringLiteral("S_1"));
        DemoDM->qin->setParam(QStringLiteral("djh"), QStringLiteral("S"));
        DemoDM->qin->execSql();
        // The read sees the uncommitted row written in the same transaction.
        QCOMPARE(desk.report().readData().rows.size(), 1);
    });
}

void TestReportTemplates::shippedTemplates_data()
{
    // One row per template and print mode.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("preview"); // written as the print with preview writes, else as the direct print
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("unitPrice");
    QTest::addColumn<bool>("picture");

    const struct {
        const char *name;
        int width;
        bool unitPrice;
        bool picture;
    } templates[] = {
        {"report/sdg.html", 164, false, false},  {"report/sdgem.html", 164, false, true},
        {"report/sdg3.html", 227, true, false},  {"report/sdg3em.html", 227, true, true},
        {"report/sdg4.html", 164, true, false},  {"report/sdg4em.html", 164, true, true},
    };
    // Only preview rows can expect a picture, because fillSlip() writes tp only when previewing.
    for (const auto &t : templates) {
        // width is the page width in points; unitPrice says whether 1.25 is printed.
        QTest::addRow("%s, preview", t.name) << QString::fromLatin1(t.name) << true << t.width << t.unitPrice << t.picture;
        QTest::addRow("%s, direct", t.name) << QString::fromLatin1(t.name) << false << t.width << t.unitPrice << false;
    }
}

void TestReportTemplates::shippedTemplates()
{
    QFETCH(QString, name);
    QFETCH(bool, preview);
    QFETCH(int, width);
    QFETCH(bool, unitPrice);
    QFETCH(bool, picture);
    DeskWithTemplates desk;
    // Twelve lines make pages of 5, 5 and 2 goods.
    desk.fillSlip(12, preview);
    const QString pdf = desk.print(name);
    // Printing must finish without showing any prompt.
    QCOMPARE(desk.prompts.shown().size(), 0);
    QCOMPARE(desk.output.runs().last().templateFile, name);

    const QStringList pages = PdfReadBack::pageTexts(pdf);
    QCOMPARE(pages.size(), 3);
    const QList<QSizeF> sizes = PdfReadBack::pageSizes(pdf);
    // Every page must have the template's width and the same size as the first page.
    for (const QSizeF &size : sizes) {
        QCOMPARE(qRound(size.width()), width);
        QCOMPARE(size, sizes.first());
    }
    QCOMPARE(goodsOn(pages.at(0)), (QStringList{"G01", "G02", "G03", "G04", "G05"}));
    QCOMPARE(goodsOn(pages.at(1)), (QStringList{"G06", "G07", "G08", "G09", "G10"}));
    QCOMPARE(goodsOn(pages.at(2)), (QStringList{"G11", "G12"}));
    // These header values must repeat on every page, not only the first.
    for (const QString &page : pages) {
        for (const QString &text : {QStringLiteral("20261212000001"), CompanyName, QStringLiteral("30.00"),
                                    QStringLiteral("叁拾元整"), QStringLiteral("王收银"), QStringLiteral("李业务"),
                                    QStringLiteral("007"), QStringLiteral("0571-88886666")})
            QVERIFY2(page.contains(text), qPrintable(text + QStringLiteral(" missing on\n") + page));
        // In direct mode the bare date is also a prefix of the preview's timestamp, so only the
        // preview case is strict.
        QVERIFY(page.contains(preview ? QStringLiteral("2026-12-12 14:05:09") : QStringLiteral("2026-12-12")));
        QVERIFY(page.contains(preview ? QStringLiteral("客户名称:张三丰") : QStringLiteral("张三丰")));
        // These texts appear exactly on preview prints.
        for (const QString &text : {QStringLiteral("备注:少冰"), QStringLiteral("桌号:A3"), QStringLiteral("现金"),
                                    QStringLiteral("50.00"), QStringLiteral("折后总金额")})
            QCOMPARE(page.contains(text), preview);
        // 1.25 is the unit price of each line, so it shows only on templates that print that
        // column.
        QCOMPARE(page.contains(QStringLiteral("1.25")), unitPrice);
    }
    // A slip of several pages says which one each is.
    for (int i = 0; i < 3; ++i)
        QVERIFY2(pages.at(i).contains(QRegularExpression(QStringLiteral("(^|\\s)%1/3(\\s|$)").arg(i + 1))),
                 qPrintable(pages.at(i)));
    // One picture on page 1 and none on later pages, or none at all.
    QCOMPARE(PdfReadBack::imagesPerPage(pdf), picture ? (QList<int>{1, 0, 0}) : (QList<int>{0, 0, 0}));
}

void TestReportTemplates::singlePageSlipsHaveNoPageMark_data()
{
    QTest::addColumn<QString>("name");
    for (const char *name : {"report/sdg.html", "report/sdgem.html", "report/sdg3.html", "report/sdg3em.html",
                             "report/sdg4.html", "report/sdg4em.html"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestReportTemplates::singlePageSlipsHaveNoPageMark()
{
    QFETCH(QString, name);
    DeskWithTemplates desk;
    // Four lines fit on one page.
    desk.fillSlip(4, true);
    desk.data.exec(QStringLiteral("update tb_mxb set spmc= '布洛芬缓释胶囊' where spmc= 'G01'"));
    const QStringList pages = PdfReadBack::pageTexts(desk.print(name));
    QCOMPARE(pages.size(), 1);
    // No digit/slash/digit may appear anywhere, which rules out a mark such as 1/1.
    QVERIFY2(!pages.first().contains(QRegularExpression(QStringLiteral("\\d/\\d"))), qPrintable(pages.first()));
    // The goods name has the width it needs: no character left alone on a line.
    QVERIFY2(pages.first().contains(QStringLiteral("布洛芬缓释胶囊")), qPrintable(pages.first()));
}

// Three templates, two line counts and two picture sizes give 12 rows.
void TestReportTemplates::pictureStandsInTheSlipsFlow_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("side");   // of the picture in the print tables, in pixels
    QTest::addColumn<int>("printed"); // its width as the template prints it, in points
    // printed is the same for both pixel sizes, so a 64 px and a 300 px picture must fill the same
    // box.
    const struct {
        const char *name;
        int printed;
    } templates[] = {{"report/sdgem.html", 90}, {"report/sdg3em.html", 105}, {"report/sdg4em.html", 90}};
    for (const auto &t : templates)
        for (int lines : {4, 12})
            for (int side : {64, 300})
                QTest::addRow("%s, %d lines, %d px", t.name, lines, side)
                    << QString::fromLatin1(t.name) << lines << side << t.printed;
}

void TestReportTemplates::pictureStandsInTheSlipsFlow()
{
    QFETCH(QString, name);
    QFETCH(int, lines);
    QFETCH(int, side);
    QFETCH(int, printed);
    DeskWithTemplates desk;
    // Must be set before fillSlip(), which builds the picture from it.
    desk.pictureSide = side;
    desk.fillSlip(lines, true);
    const QString pdf = desk.print(name);
    const QList<PdfReadBack::PageBox> pictures = PdfReadBack::pictureBoxes(pdf);
    QCOMPARE(pictures.size(), 1);
    const PdfReadBack::PageBox &picture = pictures.first();
    QCOMPARE(picture.page, 1);
    // Rounded to whole points, the picture is square at the template's printed size.
    QCOMPARE(qRound(picture.rect.width()), printed);
    QCOMPARE(qRound(picture.rect.height()), printed);

    // The picture's box is read back in whole points.
    const QRectF drawn = picture.rect.adjusted(0.5, 0.5, -0.5, -0.5);
    // above tracks the lowest word bottom over the picture; below starts at the page bottom and
    // tracks the highest word top under it.
    double above = 0;
    QString lastAbove;
    double below = PdfReadBack::pageSizes(pdf).first().height();
    for (const PdfReadBack::PageBox &word : PdfReadBack::wordBoxes(pdf)) {
        if (word.page != 1)
            continue;
        // Any page-1 word crossing the drawn picture fails the test.
        QVERIFY2(!word.rect.intersects(drawn), qPrintable(word.text));
        // A word counts as above only if it ends at or over the picture's top; the lowest such
        // word wins.
        if (word.rect.bottom() <= drawn.top() && word.rect.bottom() > above) {
            above = word.rect.bottom();
            lastAbove = word.text;
        }
        // With no word below, below stays at the page's height.
        if (word.rect.top() >= drawn.bottom())
            below = std::min(below, word.rect.top());
    }
    // Under the lines it follows, the company's phone under it, on a page that holds it.
    QCOMPARE(lastAbove, QStringLiteral("桌号:A3"));
    // Points to millimetres, 25.4 / 72 per point: a gap of 8.5 pt is 3.0 mm, the most allowed.
    const double gapMm = (picture.rect.top() - above) * 25.4 / 72;
    QVERIFY2(gapMm <= 3.0, qPrintable(QStringLiteral("%1 mm above the picture").arg(gapMm)));
    // At most 5 mm, about 14.2 pt, from the picture's bottom to the next word, or to the page
    // bottom when no word follows.
    QVERIFY2((below - picture.rect.bottom()) * 25.4 / 72 <= 5.0, qPrintable(QString::number(below)));
}

void TestReportTemplates::statementColumnsHoldTheirContent_data()
{
    // Rows cross four papers with twelve lines, 48 in all.
    QTest::addColumn<QPageLayout>("paper"); // chosen in a page setup; invalid: the template's own A4
    QTest::addColumn<QVariantMap>("line");
    QTest::addColumn<QStringList>("printed"); // its cells as printed, in column order

    // 999999999.99, the widest amount the statement is expected to print in full.
    const double most = 999999999.99;
    const struct {
        const char *name;
        QVariantMap line;
        QStringList printed;
    } lines[] = {
        {"largest sale",
         {{"strdrq", "2026-12-12"}, {"ddbh", "20261212999999"}, {"spmc", "布洛芬缓释胶囊"}, {"xhgg", "6901234567892"},
          {"dw", "公斤"}, {"ddsl", most}, {"dj", "999999999.99"}, {"ddje", most}, {"bzsm", "加急"}},
         {"2026-12-12", "20261212999999", "布洛芬缓释胶囊", "6901234567892", "公斤", "999999999.99", "999999999.99",
          "999999999.99", "加急"}},
        {"opening balance in credit",
         {{"strdrq", "上期余额(欠款)"}, {"ddje", 0}, {"yfkje", most}, {"qkje", -most}},
         {"上期余额(欠款)", "0.00", "999999999.99", "-999999999.99"}},
        {"receipt",
         {{"strdrq", "2026-12-31"}, {"spmc", "客户付款"}, {"yfkje", most}, {"bzsm", "转账"}},
         {"2026-12-31", "客户付款", "999999999.99", "转账"}},
        {"refund with a remark of ten characters",
         {{"strdrq", "2026-12-31"}, {"ddbh", "20261231000001"}, {"yfkje", -most}, {"qkje", -most},
          {"bzsm", "退款原路退回客户账户"}},
         {"2026-12-31", "20261231000001", "-999999999.99", "-999999999.99", "退款原路退回客户账户"}},
        {"total",
         {{"strdrq", "总计"}, {"ddje", most}, {"yfkje", most}, {"qkje", most}},
         {"总计", "999999999.99", "999999999.99", "999999999.99"}},
        // Codes as pharmacies keep them, beside the widest numbers; their
        // lengths in GBK bytes, as the system counts them (a Chinese character two).
        {"drug code of 14 digits", largestSaleWithCode("86978465000117"), largestSalePrinted("86978465000117")},
        {"GTIN-14 carton barcode", largestSaleWithCode("16901234567892"), largestSalePrinted("16901234567892")},
        {"approval number, 17 bytes", largestSaleWithCode("国药准字H20203456"), largestSalePrinted("国药准字H20203456")},
        {"approval number with a pack suffix, 20 bytes", largestSaleWithCode("国药准字H20203456-01"),
         largestSalePrinted("国药准字H20203456-01")},
        {"upper-case code of 20 letters", largestSaleWithCode("WMQKHBDGNRXVUOPZYAEC"),
         largestSalePrinted("WMQKHBDGNRXVUOPZYAEC")},
        {"trace code of 20 digits", largestSaleWithCode("81234567890123456789"),
         largestSalePrinted("81234567890123456789")},
        {"mixed code of 20 characters", largestSaleWithCode("ZJYP2026MW0815KX4471"),
         largestSalePrinted("ZJYP2026MW0815KX4471")},
    };
    // Each row's tag names paper and line, such as "A5, receipt".
    for (const StatementPaper &paper : statementPapers())
        for (const auto &line : lines)
            QTest::addRow("%s, %s", paper.name, line.name) << paper.layout << line.line << line.printed;
}

// Every column of the statement is wide enough for the widest text it
// holds, so a statement line prints as one line; a paper too narrow for the
// table shrinks the page instead of breaking a number.
void TestReportTemplates::statementColumnsHoldTheirContent()
{
    // Only the statement template is copied into a temporary program folder, and a standalone
    // Report prints it.
    QFETCH(QPageLayout, paper);
    QFETCH(QVariantMap, line);
    QFETCH(QStringList, printed);
    TempProgramFolder folder;
    copyShippedTemplates(folder.path(), {QStringLiteral("sdgck2w_dz.html")});
    ScriptedPrompts prompts;
    RecordingReportOutput output;
    Report report;
    // A load failure shows up here as an empty path.
    const QString pdf = printStatementWith(report, output, line, paper);
    QVERIFY(!pdf.isEmpty());
    const QStringList pages = PdfReadBack::pageTexts(pdf);
    QCOMPARE(pages.size(), 1);
    // An invalid paper means the template's own A4: 595 × 842 points.
    const QSizeF sheet = paper.isValid() ? paper.fullRectPoints().size() : QSizeF(595, 842);
    QCOMPARE(PdfReadBack::pageSizes(pdf).value(0).toSize(), sheet.toSize());
    // Every prepared text box must stay at least 27 pt (about 9.5 mm) inside each edge of the
    // sheet.
    const QRectF inside = QRectF(QPointF(), sheet).marginsRemoved(QMarginsF(27, 27, 27, 27));
    for (const ReportTextBox &box : report.prepared()->pageText(0))
        QVERIFY2(inside.contains(box.rect), qPrintable(box.text));

    // Cells are escaped for the regex and joined with \s+, so empty columns simply vanish. The
    // receipt line, for example, expects four cells.
    QStringList cells;
    for (const QString &text : printed)
        cells << QRegularExpression::escape(text);
    // With MultilineOption, ^ and $ anchor at text lines, so the whole statement line must be one
    // line holding exactly these cells.
    const QRegularExpression wholeLine(QStringLiteral("^\\s*%1\\s*$").arg(cells.join(QStringLiteral("\\s+"))),
                                       QRegularExpression::MultilineOption);
    QVERIFY2(pages.first().contains(wholeLine), qPrintable(pages.first()));
    // The lines around it too, under the column titles on one line.
    for (int i : {1, 2}) {
        // The two generated lines, numbered by statementLineNumber(); their balances are 15.50 and
        // 16.50 from 14 + i.
        const QRegularExpression around(QStringLiteral("^\\s*2026-01-15\\s+%1\\s+维生素C片\\s+6941234500019\\s+盒\\s+2\\s+"
                                                       "12\\.50\\s+25\\.00\\s+10\\.50\\s+%2\\.50\\s+备注\\s*$")
                                            .arg(statementLineNumber(i))
                                            .arg(14 + i),
                                        QRegularExpression::MultilineOption);
        QVERIFY2(pages.first().contains(around), qPrintable(pages.first()));
    }
    // A code stays within its column and its row's line, however long.
    const QString code = line.value(QStringLiteral("xhgg")).toString();
    // Only lines with a code in xhgg get the column checks.
    if (!code.isEmpty()) {
        const QList<ReportTextBox> boxes = report.prepared()->pageText(0);
        // Works on the prepared boxes, before PDF output; a missing text gives a null rect.
        const auto boxOf = [&boxes](const QString &text) {
            const auto at =
                std::find_if(boxes.begin(), boxes.end(), [&text](const ReportTextBox &b) { return b.text == text; });
            return at == boxes.end() ? QRectF() : at->rect;
        };
        const QRectF codeBox = boxOf(code);
        const QRectF unit = boxOf(QStringLiteral("公斤"));
        const QRectF date = boxOf(QStringLiteral("2026-12-12"));
        QVERIFY2(!codeBox.isNull() && !unit.isNull() && !date.isNull(), qPrintable(code));
        // The code must end more than 1 pt before the unit starts.
        QVERIFY2(codeBox.right() < unit.left() - 1, qPrintable(code));
        // Drawn smaller within the row's line: the row is no taller for it.
        QVERIFY2(codeBox.top() >= date.top() - 0.01 && codeBox.bottom() <= date.bottom() + 0.01, qPrintable(code));
        // And so on paper: between its neighbours, on one line.
        const PrintedCode onPaper = printedCode(pdf, code);
        // On paper, every piece must share the first piece's line within 1 pt, and the pieces
        // joined must give back the code.
        QString joined;
        for (const PdfReadBack::PageBox &piece : onPaper.pieces) {
            joined += piece.text;
            QVERIFY2(std::abs(piece.rect.top() - onPaper.pieces.first().rect.top()) <= 1, qPrintable(piece.text));
        }
        QCOMPARE(joined, code);
    }

    // The column titles must appear in this order, separated only by whitespace.
    QVERIFY(pages.first().contains(QRegularExpression(QStringLiteral(
        "日期\\s+单据号\\s+商品名称\\s+商品编号/助记符\\s+单位\\s+数量\\s+单价\\s+销售金额\\s+收款金额\\s+余额\\(欠款\\)\\s+备注说明"))));
}

void TestReportTemplates::longCodeWrapsInEvenLines_data()
{
    // Same four papers as the statement test, the invalid one standing for the template's A4.
    QTest::addColumn<QPageLayout>("paper");
    for (const StatementPaper &paper : statementPapers())
        QTest::newRow(paper.name) << paper.layout;
}

// A code too long even for the smallest size wraps in its column, in lines
// of about equal length: no character or two alone on the last line.
void TestReportTemplates::longCodeWrapsInEvenLines()
{
    QFETCH(QPageLayout, paper);
    TempProgramFolder folder;
    copyShippedTemplates(folder.path(), {QStringLiteral("sdgck2w_dz.html")});
    ScriptedPrompts prompts;
    RecordingReportOutput output;
    Report report;
    // Thirty characters, longer than the 20-character codes of the statement test.
    const QString code = QStringLiteral("ZJYP2026MW0815KX4471HB20203456");
    QCOMPARE(code.size(), 30);
    const QString pdf = printStatementWith(report, output, largestSaleWithCode(code), paper);
    QVERIFY(!pdf.isEmpty());
    // The wrap must not push the statement onto a second page.
    QCOMPARE(PdfReadBack::pageCount(pdf), 1);

    // In its column, between the goods name and the unit, each line one word.
    const PrintedCode printed = printedCode(pdf, code);
    // Each wrapped line is one PDF word, in reading order from printedCode().
    QStringList lines;
    for (const PdfReadBack::PageBox &piece : printed.pieces)
        lines << piece.text;
    // Joined without separators, the lines must give the whole code back.
    QCOMPARE(lines.join(QString()), code);
    QVERIFY2(lines.size() >= 2, qPrintable(lines.join('|')));
    qsizetype shortest = code.size();
    qsizetype longest = 0;
    for (const QString &piece : lines) {
        shortest = std::min(shortest, piece.size());
        longest = std::max(longest, piece.size());
    }
    // Lines at least 3 characters long and within 2 of each other: 10 + 10 + 10 passes, 14 + 14 +
    // 2 fails.
    QVERIFY2(shortest >= 3 && longest - shortest <= 2, qPrintable(lines.join('|')));
    // Its first line on the row's line, the other cells whole beside it.
    QVERIFY2(PdfReadBack::pageTexts(pdf).first().contains(QRegularExpression(
                 QStringLiteral("^\\s*2026-12-12\\s+20261212999999\\s+布洛芬缓释胶囊\\s+%1\\s+公斤\\s+999999999\\.99\\s+"
                                "999999999\\.99\\s+999999999\\.99\\s+加急\\s*$")
                     .arg(lines.first()),
                 QRegularExpression::MultilineOption)),
             qPrintable(PdfReadBack::pageTexts(pdf).first()));
}

// Creates the application and runs every private slot of the class. The moc include is required
// because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestReportTemplates)
#include "tst_reporttemplates.moc"
