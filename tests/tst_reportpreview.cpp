/*
 * Drives the report preview window through its toolbar actions and checks what it shows, finds,
 * prints, saves, loads and exports, using Qt Test. Pages come from small fakes (counting, fixed
 * boxes, cancelling) or from the shipped statement template prepared by Report in a temporary
 * program folder; StatementFixture and StatementReport hold that setup, and WrittenFile makes each
 * kind of output file for the write-failure and link tests. Dialog answers are queued on
 * ScriptedPrompts before an action is triggered and taken in the order the action asks, while
 * RecordingReportOutput keeps each print run and page-setup answer. The helpers in the anonymous
 * namespace make input PDFs by hand or through QPdfWriter, and compare output by text, sorted
 * characters, shifted pixels or ink spread across the page. initTestCase, which QtTest runs before
 * the other slots, fills the slip numbers and pharmacy statements they share.
 */
#include "core/KqrGrid.h"
#include "core/MyClass.h"
#include "core/ReportSheetXls.h"
#include "core/temp.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/FolderOpener.h"
#include "platform/PdfReport.h"
#include "platform/PreparedReport.h"
#include "platform/ReplacingFile.h"
#include "platform/Report.h"
#include "platform/ReportPageView.h"
#include "platform/ReportPages.h"
#include "platform/ReportFiles.h"
#include "platform/ReportOutput.h"
#include "platform/ReportPreviewWindow.h"
#include "platform/ReportSheet.h"
#include "platform/ReportTextCells.h"
#include "support/FileSizeLimit.h"
#include "support/FolderWithoutNewFiles.h"
#include "support/PdfReadBack.h"
#include "support/RecordingReportOutput.h"
#include "support/ScriptedPrompts.h"
#include "support/ShopStatementData.h"
#include "support/SmallMount.h"
#include "support/StatementReportData.h"
#include "support/TempProgramFolder.h"
#include "support/TestDatabase.h"
#include "support/Waiting.h"
#include "support/XlsReadBack.h"

#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QImageReader>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QtTest>
#include <memory>
#include <numeric>
#include <sys/stat.h>

namespace {

// Plain A4 pages, each holding "第 N 页", that count how often they are painted.
class CountingPages final : public ReportPages {
public:
    // Keeps the page count given; every page has the same layout, whatever its index.
    explicit CountingPages(int count) : m_count(count) {}
    int pageCount() const override { return m_count; }
    QPageLayout pageLayout(int) const override
    {
        // Portrait A4 with no margins is 595 by 842 points, the size the preview and JPEG tests
        // compare against.
        return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
    }
    void paintPage(QPainter &painter, int index) const override
    {
        // Counted on each call through the mutable member, so a test sees how many pages the view
        // actually painted rather than how many exist.
        ++painted;
        painter.drawText(QPointF(72, 72), pageName(index));
    }
    QList<ReportTextBox> pageText(int index) const override
    {
        // The box sits around the text drawn at baseline 72, so find and export read the same
        // words the page shows.
        return {ReportTextBox{QRectF(72, 60, 60, 14), pageName(index)}};
    }
    // Numbers from 1: index 0 gives "第 1 页", index 164 gives "第 165 页".
    static QString pageName(int index) { return QStringLiteral("第 %1 页").arg(index + 1); }

    mutable int painted = 0;

private:
    int m_count;
};

// One A4 page holding the given text boxes.
class BoxPages final : public ReportPages {
public:
    // Paints nothing: only pageText counts, for reportSheet in sheetCells, which reads cells from
    // the boxes alone.
    explicit BoxPages(QList<ReportTextBox> boxes) : m_boxes(std::move(boxes)) {}
    int pageCount() const override { return 1; }
    QPageLayout pageLayout(int) const override
    {
        return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
    }
    void paintPage(QPainter &, int) const override {}
    QList<ReportTextBox> pageText(int) const override { return m_boxes; }

private:
    QList<ReportTextBox> m_boxes;
};

// A text box on line (12 points high) at x, width w.
ReportTextBox box(int line, double x, double w, const QString &text)
{
    return ReportTextBox{QRectF(x, 100 + 12 * line, w, 10), text};
}

// A prepared statement in a temporary program folder, with its window.
struct StatementFixture {
    // Members are built in this order and destroyed in reverse, so the window, declared last, is
    // destroyed before the report it was built from and before printed, which its print callback
    // appends to.
    TempProgramFolder folder;
    ScriptedPrompts prompts;
    RecordingReportOutput output;
    Report report;
    // Each layout the window's print callback receives, one per print through the prepared report.
    QList<QPageLayout> printed;
    std::unique_ptr<ReportPreviewWindow> window;

    // Delegates with a statement of that many detail lines from statementReportData.
    explicit StatementFixture(int lines) : StatementFixture(statementReportData(lines)) {}
    explicit StatementFixture(const ReportData &data)
    {
        // The template is copied into the program folder before loading, and the report is
        // prepared before the window is made, since the window is handed the prepared pages and
        // their layout.
        copyShippedTemplates(folder.path(), {QStringLiteral("sdgck2w_dz.html")});
        report.setDataSource(std::make_shared<FixedReportData>(data));
        if (!report.loadFromFile(QStringLiteral("report/sdgck2w_dz")))
            QTest::qFail("the statement template did not load", __FILE__, __LINE__);
        report.prepare();
        // The print callback only records the layout; the relayout callback lets page setup on the
        // prepared statement ask the report for pages laid out on the chosen paper.
        window = std::make_unique<ReportPreviewWindow>(
            QStringLiteral("sdgck2w_dz"), *report.prepared(), report.prepared()->pageLayout(),
            [this](const QPageLayout &layout) { printed << layout; }, nullptr,
            [this](const QPageLayout &layout) -> const ReportPages * { return report.relayout(layout); });
    }
    // Looks the action up by its object name, such as "actSave", among the window's children.
    QAction *action(const char *name) const { return window->findChild<QAction *>(QLatin1String(name)); }
    // Triggers the action with its file dialog answered by that path.
    void triggerWithFile(const char *name, const QString &path)
    {
        // Queued before the trigger, since the action asks for its file while trigger() runs.
        prompts.answerText(path);
        action(name)->trigger();
    }
    // The report printed through the report's own path, as a reference.
    QStringList printedTexts()
    {
        // No print dialog, so the run goes straight to the recording output; the last run's PDF is
        // read back page by page for the reference.
        report.setShowPrintDialog(false);
        report.print();
        return PdfReadBack::pageTexts(output.runs().last().pdf);
    }
};

QString withoutSpaces(QString text)
{
    // The text is taken by value, so remove() works on a copy; the pattern is built once and drops
    // every run of whitespace, line breaks included: "1 / 3\n页" becomes "1/3页".
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    return text.remove(spaces);
}

// The characters of a text without its spaces, in code order: the same
// text read in another order gives the same.
QString sortedCharacters(const QString &text)
{
    // Sorted by UTF-16 code unit, so "甲 乙" and "乙甲" give the same string; this lets a loaded PDF,
    // whose boxes may come back in another order, match the printed text.
    QString sorted = withoutSpaces(text);
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

// The least share of differing pixels over shifts of up to two pixels each
// way: a page printed as a picture may stand a point off the page it shows.
double alignedDifference(const QImage &a, const QImage &b)
{
    // Pictures of different sizes count as wholly different, the highest share there is.
    if (a.size() != b.size())
        return 1.0;
    constexpr int Shift = 2;
    double least = 1.0;
    // Tries all 25 shifts, up to two pixels each way on both axes, and keeps the smallest share.
    for (int dy = -Shift; dy <= Shift; ++dy)
        for (int dx = -Shift; dx <= Shift; ++dx) {
            int differing = 0;
            // The loops skip a border of Shift pixels on every side, so y + dy and x + dx stay
            // inside the picture for every shift; one byte is read as one pixel, which holds for
            // the Grayscale8 pictures pictureOf makes.
            for (int y = Shift; y < a.height() - Shift; ++y) {
                const uchar *lineA = a.constScanLine(y);
                const uchar *lineB = b.constScanLine(y + dy);
                for (int x = Shift; x < a.width() - Shift; ++x)
                    if (std::abs(lineA[x] - lineB[x + dx]) > 64)
                        ++differing;
            }
            // The share is over the whole picture, border included: 1,000 differing pixels on a
            // 595 by 842 picture give about 0.002.
            least = std::min(least, double(differing) / (a.width() * a.height()));
        }
    return least;
}

// The slip numbers of a 120-line statement, made once for the suite (before
// any fixture's program folder).
const QStringList &shopSlipNumbers()
{
    // A function-local static, built on the first call; initTestCase makes that call before it
    // sets the clock, and each later call returns the same list.
    static const QStringList numbers = systemSlipNumbers(120);
    return numbers;
}

// The first cell on a page whose text starts with that text and which
// wraps: its first two lines.
QList<ReportTextBox> wrappedStart(const ReportPages &pages, int page, const QString &text)
{
    // Only a box whose text is a strict prefix of the wanted text can start a match, the last box
    // never does, and a later box must share its cell number, which must be 0 or more; the first
    // such pair on the page is returned, or an empty list. For "维生素C片" broken as "维生素" and "C片",
    // those two boxes come back.
    const QList<ReportTextBox> boxes = pages.pageText(page);
    for (int b = 0; b + 1 < boxes.size(); ++b)
        if (text.startsWith(boxes.at(b).text) && boxes.at(b).text != text)
            for (int next = b + 1; next < boxes.size(); ++next)
                if (boxes.at(next).cell == boxes.at(b).cell && boxes.at(b).cell >= 0)
                    return {boxes.at(b), boxes.at(next)};
    return {};
}

// A one-page PDF written by hand, as other programs write them: pageEntries
// go into the page's dictionary, content is its drawing.
QByteArray handMadePdf(const QByteArray &pageEntries, const QByteArray &content)
{
    // Four objects in order: catalog, page tree, the page with pageEntries spliced into its
    // dictionary, and the content stream, its /Length set from the content's byte size.
    const QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /Contents 4 0 R /Resources << >> " + pageEntries + " >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream"};
    QByteArray pdf = "%PDF-1.4\n";
    // Each object's byte offset is noted just before it is written, for the cross-reference table.
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    // The table has one entry per object plus the free entry 0 with generation 65535; each offset
    // is padded to ten digits, so the first object, after the 9-byte header, is listed as
    // "0000000009 00000 n ".
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    // /Size counts entry 0 too, 5 here, and startxref gives the table's byte offset, which a
    // reader finds from the end of the file.
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

// A PDF of one page of that paper written through Qt, in points, with a
// black block in the top right-hand corner and text in the right third.
QByteArray writtenPdf(const QPageLayout &paper, const QString &rightText)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The braces end the painter and then the writer, which finishes the PDF, before the
        // buffer's data is read.
        QPdfWriter writer(&buffer);
        writer.setPageLayout(paper);
        // At 72 dpi one painter unit is one point, so the rectangles below are in points.
        writer.setResolution(72);
        QPainter painter(&writer);
        const QRectF page = paper.fullRectPoints();
        // The block's left edge stands 100 points from the right: on landscape A4, 842 wide, it
        // spans 742 to 822 across and 10 to 90 down.
        painter.fillRect(QRectF(page.right() - 100, 10, 80, 80), Qt::black);
        painter.setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 14));
        // The baseline starts at 70% of the width, 589.4 points on landscape A4, inside the right
        // third that loadedPagesKeepTheirOrientation checks.
        painter.drawText(QPointF(page.width() * 0.7, 150), rightText);
    }
    return buffer.data();
}

// A one-page A4 PDF of table lines in a 7-point font, each line under the
// one before at the font's line spacing, as a cell's lines print; a line
// that starts with "+" stands 1.5 points further down, as the next row of a
// table with the least padding. Texts of a line are parted by "|", each
// "x:text" (its left edge at x), "cx:text" (centred on x) or "rx:text" (its
// right edge at x), in points.
QByteArray tableLinesPdf(const QStringList &lines)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        writer.setResolution(72);
        QPainter painter(&writer);
        QFont font(QStringLiteral("Noto Sans CJK SC"));
        font.setPointSizeF(7);
        painter.setFont(font);
        // Metrics taken on the writer, so widths, ascent and line spacing are in its 72-dpi units,
        // that is points.
        const QFontMetricsF metrics(font, &writer);
        double top = 100;
        for (QString line : lines) {
            // The marker moves the line down and is then dropped, so it never prints.
            if (line.startsWith(QLatin1Char('+'))) {
                top += 1.5;
                line.remove(0, 1);
            }
            for (const QString &item : line.split(QLatin1Char('|'))) {
                // Everything before the first colon is the place: "c150:12345" gives place "c150",
                // text "12345" and, after dropping the letter, x 150; "0:2026-11-08" has no letter
                // and gives x 0.
                const qsizetype colon = item.indexOf(QLatin1Char(':'));
                const QString place = item.left(colon);
                const QString text = item.mid(colon + 1);
                const double width = metrics.horizontalAdvance(text);
                const double x = place.mid(place.front().isLetter() ? 1 : 0).toDouble();
                // A centred text starts half its width left of x, a right-aligned one its whole
                // width left of x.
                const double left = place.startsWith(QLatin1Char('c'))   ? x - width / 2
                                     : place.startsWith(QLatin1Char('r')) ? x - width
                                                                           : x;
                // Drawn at top plus ascent, so the text's top, not its baseline, stands at top.
                painter.drawText(QPointF(left, top + metrics.ascent()), text);
            }
            // Each line moves down one line spacing, whether or not it had a "+".
            top += metrics.lineSpacing();
        }
    }
    return buffer.data();
}

void writeFile(const QString &path, const QByteArray &content)
{
    // QVERIFY returns from this helper alone on failure; QFile's destructor closes the file at the
    // end, so its bytes are written when the caller goes on.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

bool darkAt(const QImage &image, const QPointF &share)
{
    // The point is given as shares of width and height, truncated to a pixel: (0.94, 0.08) on 842
    // by 595 is pixel (791, 47); grey under 128 counts as dark.
    return qGray(image.pixel(int(share.x() * image.width()), int(share.y() * image.height()))) < 128;
}

// A page at that many pixels across, in grey.
QImage pictureOf(const ReportPages &pages, int page, const QRectF &part, int width)
{
    // The scale maps points to pixels and the translation brings the part's top left to the
    // origin: part (169.2, 28.3, 256.8, 363.2) at 400 pixels gives a scale of about 1.558 and a
    // height of 566.
    const double scale = width / part.width();
    QImage image(QSize(width, qRound(part.height() * scale)), QImage::Format_RGB32);
    // White first, since a page's painting may leave its ground untouched, as BoxPages paints
    // nothing at all.
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.scale(scale, scale);
        painter.translate(-part.topLeft());
        pages.paintPage(painter, page);
    }
    // The painter ends with its scope before the conversion; Grayscale8 gives one byte a pixel, as
    // alignedDifference reads it.
    return image.convertToFormat(QImage::Format_Grayscale8);
}

// A device as big as a poster at printer resolution that only notes the
// pictures drawn on it, so nothing that large is ever allocated.
class PictureSizes final : public QPaintDevice {
public:
    // The engine is handed this device only to record into pictures and covered; nothing is drawn
    // anywhere.
    PictureSizes(QSize size, int dpi) : m_size(size), m_dpi(dpi), m_engine(this) {}
    // paintEngine() is const yet returns a modifiable engine, which is why m_engine is mutable.
    QPaintEngine *paintEngine() const override { return &m_engine; }
    // pictures holds the pixel size of each image drawn; covered is the union of the device
    // rectangles they were drawn into.
    QList<QSize> pictures;
    QRectF covered;

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return m_size.width();
        case PdmHeight: return m_size.height();
        // Millimetres follow from pixels and dpi: 60,000 pixels at 300 dpi are 60000 × 25.4 / 300
        // = 5,080 mm.
        case PdmWidthMM: return qRound(m_size.width() * 25.4 / m_dpi);
        case PdmHeightMM: return qRound(m_size.height() * 25.4 / m_dpi);
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return m_dpi;
        case PdmDepth: return 32;
        case PdmNumColors: return INT_MAX;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        // Metrics not listed report 0.
        default: return 0;
        }
    }

private:
    class Engine final : public QPaintEngine {
    public:
        // Claims every feature, so QPainter leaves nothing to emulate itself and image draws reach
        // drawImage.
        explicit Engine(PictureSizes *device) : QPaintEngine(AllFeatures), m_device(device) {}
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override {}
        // Pixmaps pass unrecorded; only drawImage counts.
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawImage(const QRectF &rect, const QImage &image, const QRectF &, Qt::ImageConversionFlags) override
        {
            m_device->pictures << image.size();
            // The target rectangle is mapped through the painter's whole device transform, so
            // covered is in device pixels, the same units as the 60,000-pixel device.
            m_device->covered |= painter()->deviceTransform().mapRect(rect);
        }
        Type type() const override { return User; }

    private:
        PictureSizes *m_device;
    };
    QSize m_size;
    int m_dpi;
    mutable Engine m_engine;
};

// How far two pictures of a page differ in where their ink lies across the
// page, from 0 to 2: ink summed in upright strips, in shares of the whole,
// so neither the way text was drawn nor how bold it came out counts.
double inkDifference(const QImage &a, const QImage &b)
{
    // Twenty upright strips: pixel column x falls in strip x × 20 / width, so on a 400-pixel
    // picture each strip is 20 pixels wide.
    constexpr int Strips = 20;
    const auto inkShares = [](const QImage &image) {
        QList<double> ink(Strips, 0.0);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ink[x * Strips / image.width()] += std::max(0, 230 - qGray(image.pixel(x, y)));
        // A pixel adds 230 less its grey, nothing at 230 or lighter, so near-white specks do not
        // count; the total is at least 1, so a blank page gives shares of 0 rather than a division
        // by zero.
        const double total = std::max(1.0, std::accumulate(ink.cbegin(), ink.cend(), 0.0));
        for (double &share : ink)
            share /= total;
        return ink;
    };
    const QList<double> x = inkShares(a);
    const QList<double> y = inkShares(b);
    double difference = 0;
    // Each list sums to 1, or 0 when blank, so the sum of differences runs from 0 to 2: all ink in
    // the first strip against all in the last gives 2.
    for (int i = 0; i < Strips; ++i)
        difference += std::abs(x.at(i) - y.at(i));
    return difference;
}

void showActive(QWidget &window)
{
    // Waiting for activation lets the key clicks that follow reach the window.
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
}

// The shipped statement with a line per slip number.
ReportData statementOfSlips(const QStringList &numbers)
{
    // statementReportData(n) gives the first row n detail lines; each gets its slip number in
    // ddbh, in the list's order.
    ReportData data = statementReportData(int(numbers.size()));
    for (int i = 0; i < numbers.size(); ++i)
        data.rows[0].details[i][QStringLiteral("ddbh")] = numbers.at(i);
    return data;
}

// The column titles of the shipped statement, each checked on every printed page in
// pageSetupLaysOutAgain.
const QStringList StatementTitles = {"日期", "单据号", "商品名称", "商品编号/助记符", "单位", "数量",
                                     "单价", "销售金额", "收款金额", "余额(欠款)", "备注说明"};

// A report of the shipped statement template in a temporary program folder.
struct StatementReport {
    // The same setup as StatementFixture without a window: tests open the preview with
    // report.showPreview() and reach it through output.driveNextPreview.
    TempProgramFolder folder;
    ScriptedPrompts prompts;
    RecordingReportOutput output;
    Report report;

    // The template is named with its suffix here and loaded as "report/" plus that name;
    // documentNames passes the slip template instead of the default statement.
    explicit StatementReport(const ReportData &data, const QString &templateFile = QStringLiteral("sdgck2w_dz.html"))
    {
        copyShippedTemplates(folder.path(), {templateFile});
        report.setDataSource(std::make_shared<FixedReportData>(data));
        if (!report.loadFromFile(QStringLiteral("report/") + templateFile))
            QTest::qFail("the template did not load", __FILE__, __LINE__);
        report.prepare();
    }
};

// For windows no fixture owns, as in the driveNextPreview callbacks.
QAction *actionOf(const QWidget &window, const char *name) { return window.findChild<QAction *>(QLatin1String(name)); }

// Box texts joined with nothing between them, in the order pageText gives.
QString pageTextOf(const ReportPages &pages, int page)
{
    QString text;
    for (const ReportTextBox &box : pages.pageText(page))
        text += box.text;
    return text;
}

// A4 pages whose painting or reading of one page waits until the progress
// window of the work shows, notes its text and presses its "取消".
class CancellingPages final : public ReportPages {
public:
    // cancelAt is the page index whose painting or reading presses cancel, once.
    CancellingPages(int count, int cancelAt) : m_count(count), m_cancelAt(cancelAt) {}
    int pageCount() const override { return m_count; }
    QPageLayout pageLayout(int) const override
    {
        return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
    }
    void paintPage(QPainter &painter, int index) const override
    {
        painter.drawText(QPointF(72, 72), QStringLiteral("第 %1 页").arg(index + 1));
        // Called after drawing, so the page at cancelAt is painted before the press.
        cancelAt(index);
    }
    QList<ReportTextBox> pageText(int index) const override
    {
        // Called before the text is returned, so reading the page waits on the press too.
        cancelAt(index);
        return {ReportTextBox{QRectF(72, 60, 60, 14), QStringLiteral("第 %1 页").arg(index + 1)}};
    }

    // highest is the greatest page index asked for, -1 before any; progressText stays null until
    // the progress window has been read.
    mutable int highest = -1;
    mutable QString progressText;

private:
    void cancelAt(int index) const
    {
        // Noted before the early return, so any page asked for after the press still raises
        // highest.
        highest = std::max(highest, index);
        // Only the cancelAt page acts, and only while progressText is null, so the press happens
        // once.
        if (index != m_cancelAt || !progressText.isNull())
            return;
        QWidget *progress = nullptr;
        // qWaitFor keeps events running while it polls, so the progress window the work opened can
        // show and be found; it gives up after WaitForConditionMs.
        const bool shown = QTest::qWaitFor([&progress] {
            for (QWidget *widget : QApplication::topLevelWidgets())
                if (widget->objectName() == QLatin1String("ReportProgress") && widget->isVisible())
                    progress = widget;
            return progress != nullptr;
        }, WaitForConditionMs);
        // When no progress window showed, nothing is pressed and progressText stays null, so a
        // later call for this page waits again.
        if (!shown)
            return;
        // Read while the work is held inside this call: with cancelAt 3 of 200, pages 0 to 2 are
        // done and the text reads "已完成 3 / 200 页".
        progressText = progress->findChild<QLabel *>()->text();
        // Clicked inside the page call; the tests then expect highest to stay at this page, no
        // later one asked for.
        QTest::mouseClick(progress->findChild<QPushButton *>(QStringLiteral("cancel")), Qt::LeftButton);
    }

    int m_count;
    int m_cancelAt;
};

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, so it never equals non-empty old content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One of the files the programs write, made through its own action with its
// dialogs answered: "actSave" (the prepared statement as PDF), "loaded" (a
// saved statement loaded back and saved again), "actExportExcel",
// "actExportJpeg" (a one-page statement at 72 dpi) and "grid" (a list's
// Excel export).
struct WrittenFile {
    // output is the kind passed in: "grid" builds data, gridPrompts and grid; any other kind
    // builds preview.
    QString output;
    std::unique_ptr<StatementFixture> preview;
    std::unique_ptr<TestDataModule> data;
    std::unique_ptr<ScriptedPrompts> gridPrompts;
    KqrGrid grid;

    explicit WrittenFile(const QString &kind, int lines = 5) : output(kind)
    {
        // The grid kind puts one customer row in x_khmcb, opens DemoDM->qcx on that table and
        // gives the grid two titled columns, 150 and 100 wide.
        if (output == QLatin1String("grid")) {
            data = std::make_unique<TestDataModule>();
            gridPrompts = std::make_unique<ScriptedPrompts>();
            data->exec(QStringLiteral("insert into x_khmcb(khmc,khdh,khdz,pyzjh) "
                                      "values('杭州康宁大药房','0571-88886666','河西路8号','HZKNDYF')"));
            DemoDM->qcx->setSql(QStringLiteral("select * from x_khmcb order by iid"));
            DemoDM->qcx->open();
            grid.setQuery(DemoDM->qcx);
            grid.setColumns({{QStringLiteral("khmc"), QStringLiteral("客户名称"), 150},
                             {QStringLiteral("khdh"), QStringLiteral("客户电话"), 100}});
            return;
        }
        // Built with the number of lines given; folderTakingNoNewFile asks 60 for the Excel file.
        preview = std::make_unique<StatementFixture>(lines);
        // "loaded" saves the statement and loads it back now, so a later writeTo saves from the
        // loaded file.
        if (output == QLatin1String("loaded")) {
            const QString saved = preview->folder.file(QStringLiteral("早先.pdf"));
            preview->triggerWithFile("actSave", saved);
            preview->triggerWithFile("actLoad", saved);
            if (!preview->window->showsLoadedFile())
                QTest::qFail("the saved statement did not load", __FILE__, __LINE__);
        }
    }
    // The prompts the chosen kind answers through: the preview's or the grid's.
    ScriptedPrompts &prompts() { return preview ? preview->prompts : *gridPrompts; }
    // Writes to that name; replacing says whether the preview will ask
    // before replacing a file there (and is told yes).
    void writeTo(const QString &path, bool replacing)
    {
        // The file name is answered first; it is the only answer the grid export gets, and
        // replacing is not used for it.
        prompts().answerText(path);
        // Opening the written file and its folder are stubbed out so no outside program starts,
        // and cleared again after the write.
        setFileOpener([](const QString &) { return true; });
        setFolderOpener([](const QString &) {});
        if (!preview) {
            runGuarded([&] { ExportDbGridToXls(DemoDM->qcx, &grid); });
        } else {
            // Queued in the order the preview asks: file name, replace question, then the JPEG
            // resolution.
            if (replacing)
                prompts().answerYes();
            if (output == QLatin1String("actExportJpeg"))
                prompts().answerText(QStringLiteral("72"));
            // "loaded" writes through actSave; every other kind is itself an action name.
            preview->action(output == QLatin1String("loaded") ? "actSave" : output.toLatin1().constData())->trigger();
        }
        setFileOpener({});
        setFolderOpener({});
    }
};

// A whole file of the kind its name says: the start and the end its format
// writes.
bool isWholeFile(const QByteArray &content, const QString &name)
{
    // Only the first and last bytes are checked, so a file cut short or still holding old text
    // fails; a name ending neither in .pdf nor .xls is checked as JPEG.
    if (name.endsWith(QLatin1String(".pdf")))
        return content.startsWith("%PDF-") && content.trimmed().endsWith("%%EOF");
    if (name.endsWith(QLatin1String(".xls")))
        return content.startsWith(QByteArray("\x09\x00", 2)) && content.endsWith(QByteArray("\x0A\x00\x00\x00", 4));
    return content.startsWith("\xFF\xD8") && content.endsWith("\xFF\xD9");
}

// The first visible top-level widget named ReportProgress, or null when none shows.
QWidget *shownProgressWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QLatin1String("ReportProgress") && widget->isVisible())
            return widget;
    return nullptr;
}


} // namespace

// QtTest runs initTestCase first, then the other slots in declaration order, each _data slot
// feeding its rows to the slot of the same name; the members hold data initTestCase builds once
// for them all.
class TestReportPreview : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void toolBarInOrder();
    void pagesArePaintedWhenShown();
    void navigator_data();
    void navigator();
    void saveAndLoadRoundTrip();
    void loadRefusesDamagedFiles_data();
    void loadRefusesDamagedFiles();
    void find();
    void findOverCells_data();
    void findOverCells();
    void escapeLeavesTheFindBar();
    void printAndPageSetup();
    void loadedReportPrintsThroughTheDialog();
    void sheetCells_data();
    void sheetCells();
    void loadedCellLines_data();
    void loadedCellLines();
    void exportExcel_data();
    void exportExcel();
    void exportJpeg_data();
    void exportJpeg();
    void loadedPagesKeepTheirOrientation_data();
    void loadedPagesKeepTheirOrientation();
    void loadedPdfFitsPageSetup_data();
    void loadedPdfFitsPageSetup();
    void posterPageStaysWithinPictureBound();
    void landscapePageTakesListedPaperTurned();
    void pageSetupLaysOutAgain_data();
    void pageSetupLaysOutAgain();
    void fixedColumnsShrinkToANarrowerPaper();
    void documentNames_data();
    void documentNames();
    void replacingAsksFirst_data();
    void replacingAsksFirst();
    void longJpegExportCancels();
    void longFindCancels();
    void failedWritesKeepTheOldFile_data();
    void failedWritesKeepTheOldFile();
    void savesFollowLinks_data();
    void savesFollowLinks();
    void folderTakingNoNewFile_data();
    void folderTakingNoNewFile();
    void failedOverwriteInPlaceKeepsTheOldBytes();
    void longLoadShowsProgressAndCancels();

private:
    // m_slipNumbers holds the suite's 120 shop slip numbers; m_pharmacy and m_pharmacyLongCodes
    // are statements over the same 120 pharmacy slips, the second built with pharmacyStatement's
    // flag set.
    QStringList m_slipNumbers;
    ReportData m_pharmacy;
    ReportData m_pharmacyLongCodes;
};

void TestReportPreview::initTestCase()
{
    // Installed once for the suite, before any Excel export.
    installReportSheetWriter();
    // Also makes the first call to shopSlipNumbers, fixing its list before the clock is set.
    QCOMPARE(shopSlipNumbers().first().size(), 14);
    m_slipNumbers = shopSlipNumbers();
    // A slip a day over four months.
    Clock::setNow(QDateTime(QDate(2026, 11, 1), QTime(9, 0)));
    const QStringList pharmacySlips = systemSlipNumbers(120, 1);
    m_pharmacy = pharmacyStatement(pharmacySlips);
    // Both pharmacy statements come from the same slips and differ only by the flag passed.
    m_pharmacyLongCodes = pharmacyStatement(pharmacySlips, true);
}

void TestReportPreview::toolBarInOrder()
{
    // Two counting pages are enough for the page box to show "1 / 2".
    CountingPages pages(2);
    // Built without the relayout callback StatementFixture passes.
    ReportPreviewWindow window(QStringLiteral("sdg4em"), pages, pages.pageLayout(0), [](const QPageLayout &) {});
    QCOMPARE(window.windowTitle(), QStringLiteral("sdg4em"));
    QVERIFY(window.isModal());
    QStringList shown;
    const QToolBar *bar = window.findChild<QToolBar *>();
    // Separators are skipped and the action holding the page box is named "[N / M]", so the list
    // is the visible order of the toolbar.
    for (QAction *action : bar->actions())
        if (!action->isSeparator())
            shown << (bar->widgetForAction(action) == window.pageBox() ? QStringLiteral("[N / M]") : action->text());
    QCOMPARE(shown, QStringList({"放大", "缩小", "整页", "页宽", "100%", "打开", "保存", "打印", "查找", "页面设置",
                                 "导出", "第一页", "上一页", "[N / M]", "下一页", "最后一页", "退出"}));
    QCOMPARE(window.pageBox()->text(), QStringLiteral("1 / 2"));

    // Each of these actions has its shortcut checked, and its tooltip must start with its text.
    const QList<QPair<const char *, QKeySequence>> keys = {
        {"actLoad", QKeySequence(Qt::CTRL | Qt::Key_O)}, {"actSave", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {"actPrint", QKeySequence(Qt::CTRL | Qt::Key_P)}, {"actFind", QKeySequence(Qt::CTRL | Qt::Key_F)},
        {"actPrevious", QKeySequence(Qt::Key_PageUp)},    {"actNext", QKeySequence(Qt::Key_PageDown)},
        {"actFirst", QKeySequence(Qt::Key_Home)},         {"actLast", QKeySequence(Qt::Key_End)}};
    for (const auto &[name, key] : keys) {
        const QAction *action = window.findChild<QAction *>(QLatin1String(name));
        QCOMPARE(action->shortcut(), key);
        QVERIFY2(action->toolTip().startsWith(action->text()), name);
    }
    const QList<QAction *> exports = window.findChild<QAction *>(QStringLiteral("actExport"))->menu()->actions();
    // actExport opens a menu of exactly two entries, Excel then JPEG.
    QCOMPARE(exports.size(), 2);
    QCOMPARE(exports.at(0)->text(), QStringLiteral("导出到Excel"));
    QCOMPARE(exports.at(1)->text(), QStringLiteral("导出为JPEG图片"));

    // Esc closes the window.
    showActive(window);
    // Sent to the page view, not the window; QTRY waits because the close may come through the
    // event loop.
    QTest::keyClick(window.pageView(), Qt::Key_Escape);
    QTRY_VERIFY(!window.isVisible());
}

void TestReportPreview::pagesArePaintedWhenShown()
{
    // 165 pages, so painting all of them would go far past the bounds checked.
    CountingPages pages(165);
    ReportPreviewWindow window(QStringLiteral("t"), pages, pages.pageLayout(0), [](const QPageLayout &) {});
    showActive(window);
    // Painting happens on the event loop, so the count is polled until the first page is painted.
    QTRY_VERIFY_WITH_TIMEOUT(pages.painted > 0, WaitForConditionMs);
    // At most three paints after showing: the pages in view, not all 165.
    QVERIFY2(pages.painted <= 3, qPrintable(QString::number(pages.painted)));
    window.findChild<QAction *>(QStringLiteral("actLast"))->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(window.pageBox()->text(), QStringLiteral("165 / 165"), WaitForConditionMs);
    // Lets the paints the jump queued run before counting: six at most in all.
    QCoreApplication::processEvents();
    QVERIFY2(pages.painted <= 6, qPrintable(QString::number(pages.painted)));
}

void TestReportPreview::navigator_data()
{
    // keys go to the page view first, then typed goes into the page box with Return, then
    // keysAfter go to whatever has focus.
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<int>>("keysAfter");
    QTest::addColumn<QString>("shown");
    const QList<int> none;
    QTest::newRow("typed page") << none << QStringLiteral("4") << none << QStringLiteral("4 / 5");
    // A page past the last clamps to the last, and text that is not a number leaves the page where
    // it was.
    QTest::newRow("typed beyond the last") << none << QStringLiteral("99") << none << QStringLiteral("5 / 5");
    QTest::newRow("typed nonsense") << none << QStringLiteral("abc") << none << QStringLiteral("1 / 5");
    QTest::newRow("PgDn twice") << QList<int>{Qt::Key_PageDown, Qt::Key_PageDown} << QString() << none
                                << QStringLiteral("3 / 5");
    QTest::newRow("PgDn on the last page stays")
        << QList<int>{Qt::Key_End, Qt::Key_PageDown} << QString() << none << QStringLiteral("5 / 5");
    QTest::newRow("PgUp on the first page stays") << QList<int>{Qt::Key_PageUp} << QString() << none
                                                  << QStringLiteral("1 / 5");
    QTest::newRow("End then Home") << QList<int>{Qt::Key_End, Qt::Key_Home} << QString() << none
                                   << QStringLiteral("1 / 5");
    QTest::newRow("End then PgUp") << QList<int>{Qt::Key_End, Qt::Key_PageUp} << QString() << none
                                   << QStringLiteral("4 / 5");
    QTest::newRow("typed page, then End") << none << QStringLiteral("2") << QList<int>{Qt::Key_End}
                                          << QStringLiteral("5 / 5");
    QTest::newRow("typed page, then Home") << none << QStringLiteral("4") << QList<int>{Qt::Key_Home}
                                           << QStringLiteral("1 / 5");
    // Typed 3, then PgDn to 4, PgUp to 3 and PgUp to 2.
    QTest::newRow("typed page, then PgDn and PgUp twice")
        << none << QStringLiteral("3") << QList<int>{Qt::Key_PageDown, Qt::Key_PageUp, Qt::Key_PageUp}
        << QStringLiteral("2 / 5");
}

void TestReportPreview::navigator()
{
    QFETCH(QList<int>, keys);
    QFETCH(QString, typed);
    QFETCH(QList<int>, keysAfter);
    QFETCH(QString, shown);
    CountingPages pages(5);
    ReportPreviewWindow window(QStringLiteral("t"), pages, pages.pageLayout(0), [](const QPageLayout &) {});
    showActive(window);
    for (int key : keys)
        QTest::keyClick(window.pageView(), Qt::Key(key));
    // The box's text is selected first so typing replaces "1 / 5" instead of adding to it.
    if (!typed.isEmpty()) {
        window.pageBox()->setFocus();
        window.pageBox()->selectAll();
        QTest::keyClicks(window.pageBox(), typed);
        QTest::keyClick(window.pageBox(), Qt::Key_Return);
    }
    // After typing, focus is still in the page box, so these keys check that paging works from
    // there too.
    for (int key : keysAfter)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QCOMPARE(window.pageBox()->text(), shown);
    // The view must agree with the box: currentPage counts from 0, so "4 / 5" means currentPage 3.
    QCOMPARE(window.pageView()->currentPage() + 1, shown.section(QLatin1Char(' '), 0, 0).toInt());
}

void TestReportPreview::saveAndLoadRoundTrip()
{
    // 120 lines print on three pages.
    StatementFixture f(120);
    const QStringList reference = f.printedTexts();
    QCOMPARE(reference.size(), 3);

    // Named without a suffix: the save adds ".pdf", and the file dialog offers only PDF files.
    const QString saved = f.folder.file(QStringLiteral("对账单"));
    f.triggerWithFile("actSave", saved);
    QCOMPARE(f.prompts.shown().last().filter, QStringLiteral("PDF 文件 (*.pdf)"));
    const QString file = saved + QStringLiteral(".pdf");
    QCOMPARE(PdfReadBack::pageTexts(file), reference);
    // Each page is A4 in points.
    for (const QSizeF &size : PdfReadBack::pageSizes(file))
        QCOMPARE(size.toSize(), QSize(595, 842));

    f.triggerWithFile("actLoad", file);
    // No message, a loaded file, the title taken from the file's base name, and its three pages.
    QVERIFY(f.prompts.messages().isEmpty());
    QVERIFY(f.window->showsLoadedFile());
    QCOMPARE(f.window->windowTitle(), QStringLiteral("对账单"));
    QCOMPARE(f.window->pages().pageCount(), 3);
    QCOMPARE(f.window->pageBox()->text(), QStringLiteral("1 / 3"));
    // Characters compared sorted, since the loaded page's boxes need not come back in the printed
    // order.
    for (int page = 0; page < 3; ++page) {
        QString loaded;
        for (const ReportTextBox &box : f.window->pages().pageText(page))
            loaded += box.text;
        QCOMPARE(sortedCharacters(loaded), sortedCharacters(reference.at(page)));
    }

    // The loaded report saves again to the same pages and text.
    const QString again = f.folder.file(QStringLiteral("again.pdf"));
    // Saved again from the loaded file, not from the prepared report.
    f.triggerWithFile("actSave", again);
    QCOMPARE(PdfReadBack::pageCount(again), 3);
    const QStringList againTexts = PdfReadBack::pageTexts(again);
    for (int page = 0; page < 3; ++page)
        QCOMPARE(sortedCharacters(againTexts.value(page)), sortedCharacters(reference.at(page)));
}

void TestReportPreview::loadRefusesDamagedFiles_data()
{
    // A named pipe, a folder or a device under the name: refused at once,
    // before anything waits on it.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("content");
    // Each row gives the kind of thing put under the name and, for files, its bytes.
    QTest::newRow("not a PDF") << QStringLiteral("file") << QByteArray("这不是PDF文件");
    QTest::newRow("empty") << QStringLiteral("file") << QByteArray();
    QTest::newRow("cut short") << QStringLiteral("file")
                               << QByteArray("%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
    // Refused by its first bytes, before the library reads it through.
    QTest::newRow("2 GB of nothing") << QStringLiteral("sparse") << QByteArray();
    // Read through on its own thread before it is refused.
    QTest::newRow("a PDF header, then 64 MB of nothing") << QStringLiteral("sparse") << QByteArray("%PDF-1.4\n");
    QTest::newRow("a PDF behind a page of other text")
        << QStringLiteral("file") << QByteArray(2048, '#') + handMadePdf("/MediaBox [0 0 200 200]", "0 0 m 10 10 l S");
    QTest::newRow("named pipe") << QStringLiteral("pipe") << QByteArray();
    QTest::newRow("folder") << QStringLiteral("folder") << QByteArray();
    QTest::newRow("device") << QStringLiteral("device") << QByteArray();
}

void TestReportPreview::loadRefusesDamagedFiles()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, content);
    StatementFixture f(10);
    QString path = f.folder.file(QStringLiteral("坏的.pdf"));
    if (kind == QLatin1String("file"))
        writeFile(path, content);
    else if (kind == QLatin1String("sparse")) {
        writeFile(path, content);
        // The file is grown with nothing to 2 GiB (2 << 30 = 2,147,483,648 bytes) when its content
        // is empty, or to 64 MiB (67,108,864 bytes) after a header.
        QVERIFY(QFile::resize(path, content.isEmpty() ? qint64(2) << 30 : qint64(64) << 20));
    }
    else if (kind == QLatin1String("pipe"))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkdir(path));
    else
        path = QStringLiteral("/dev/null");
    // The title and the pages object are kept to check that a refused file changes neither.
    const QString title = f.window->windowTitle();
    const ReportPages *before = &f.window->pages();

    f.triggerWithFile("actLoad", path);
    // One message naming the file by its name alone: for the device, "null".
    QCOMPARE(f.prompts.messages(),
             QStringList{QStringLiteral("文件“%1”不是可以打开的PDF报表，无法打开。").arg(QFileInfo(path).fileName())});
    QVERIFY(!f.window->showsLoadedFile());
    QCOMPARE(&f.window->pages(), before);
    QCOMPARE(f.window->windowTitle(), title);
    // Ten lines fit one page, so the box still shows "1 / 1".
    QCOMPARE(f.window->pageBox()->text(), QStringLiteral("1 / 1"));
}

void TestReportPreview::find()
{
    StatementFixture f(120);
    QCOMPARE(f.window->pages().pageCount(), 3);
    // The last line's number is on page 3 only.
    QList<ReportTextBox> lastPage = f.window->pages().pageText(2);
    // Typed in lower case below, so the search must ignore case when not asked otherwise.
    const QString wanted = statementLineNumber(120);
    QVERIFY(std::any_of(lastPage.cbegin(), lastPage.cend(), [&](const ReportTextBox &box) { return box.text == wanted; }));

    f.action("actFind")->trigger();
    QVERIFY(!f.window->findBar()->isHidden());
    QTest::keyClicks(f.window->findText(), wanted.toLower());
    QTest::mouseClick(f.window->findNextButton(), Qt::LeftButton);
    QVERIFY(f.prompts.messages().isEmpty());
    QCOMPARE(f.window->pageBox()->text(), QStringLiteral("3 / 3"));
    // markedPage counts from 0: page 3 is 2.
    QCOMPARE(f.window->pageView()->markedPage(), 2);
    const QRectF mark = f.window->pageView()->markedPlace();
    const auto box = std::find_if(lastPage.cbegin(), lastPage.cend(), [&](const ReportTextBox &b) { return b.text == wanted; });
    QVERIFY(mark.intersects(box->rect));

    // Case counts only when asked: the goods name in lower case is found (on
    // the same line, after its number), then not.
    const QString lowerGoods = QStringLiteral("维生素c片");
    // Searched on from page 3, where the last search left off, so it is found there on the same
    // line.
    f.window->findText()->setText(lowerGoods);
    QTest::keyClick(f.window->findText(), Qt::Key_Return);
    QVERIFY(f.prompts.messages().isEmpty());
    QCOMPARE(f.window->pageView()->markedPage(), 2);
    // Case now counts; going back to page 1 first shows that a failed search leaves the page where
    // it began and clears the mark.
    f.window->caseSensitive()->setChecked(true);
    f.window->findChild<QAction *>(QStringLiteral("actFirst"))->trigger();
    QTest::keyClick(f.window->findText(), Qt::Key_Return);
    QCOMPARE(f.prompts.messages(), QStringList{QStringLiteral("没有找到“%1”").arg(lowerGoods)});
    QCOMPARE(f.window->pageBox()->text(), QStringLiteral("1 / 3"));
    QCOMPARE(f.window->pageView()->markedPage(), -1);

    // "查找下一个" goes on from the last place, through the titles of every
    // sheet, and comes round again.
    f.window->findText()->setText(QStringLiteral("客户名称"));
    // Four presses mark pages 1, 2 and 3, then round to page 1; messages still holds only the
    // earlier "没有找到", so coming round shows no new message.
    QList<int> marked;
    for (int press = 0; press < 4; ++press) {
        QTest::keyClick(f.window->findText(), Qt::Key_Return);
        marked << f.window->pageView()->markedPage();
    }
    QCOMPARE(marked, QList<int>({0, 1, 2, 0}));
    QCOMPARE(f.window->pageBox()->text(), QStringLiteral("1 / 3"));
    QCOMPARE(f.prompts.messages().size(), 1);
}

void TestReportPreview::findOverCells_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("loaded");
    // Five kinds, each on the prepared statement and on the same statement saved and loaded.
    for (const bool loaded : {false, true}) {
        const char *where = loaded ? ", in the report saved and loaded again" : "";
        QTest::addRow("the last slip number, on the last page%s", where) << QStringLiteral("slip") << loaded;
        QTest::addRow("a goods name across its line end%s", where) << QStringLiteral("name") << loaded;
        QTest::addRow("a remark across its line end%s", where) << QStringLiteral("remark") << loaded;
        QTest::addRow("a remark across a line end before digits%s", where) << QStringLiteral("digits") << loaded;
        QTest::addRow("a name beside a short code across its line end in a bracket%s", where)
            << QStringLiteral("bracket") << loaded;
    }
}

void TestReportPreview::findOverCells()
{
    QFETCH(QString, kind);
    QFETCH(bool, loaded);
    // The digits and bracket kinds need the pharmacy data; the others use the shop statement over
    // the suite's slip numbers.
    const bool pharmacy = kind == QStringLiteral("digits") || kind == QStringLiteral("bracket");
    StatementFixture f(pharmacy ? m_pharmacy : shopStatementData(shopSlipNumbers()));
    // When loaded, the search runs over the saved PDF read back, not over the prepared pages.
    if (loaded) {
        const QString file = f.folder.file(QStringLiteral("对账单.pdf"));
        f.triggerWithFile("actSave", file);
        f.triggerWithFile("actLoad", file);
        QVERIFY(f.window->showsLoadedFile());
    }
    const ReportPages &pages = f.window->pages();
    QVERIFY(pages.pageCount() >= 3);
    // The boxes the hit prints in, and where the first search from page 1 finds it.
    QString wanted;
    // pieces are the boxes the hit lies in, in order; page is where the first search from page 1
    // should stop.
    QList<ReportTextBox> pieces;
    int page = 0;
    if (kind == QStringLiteral("slip")) {
        wanted = shopSlipNumbers().last();
        page = pages.pageCount() - 1;
        // Boxes grouped by cell number, lines joined in page order; a cell whose text is the whole
        // slip number gives its lines, one or more.
        QMap<int, QList<ReportTextBox>> cells;
        for (const ReportTextBox &box : pages.pageText(page))
            cells[box.cell] << box;
        for (const QList<ReportTextBox> &lines : std::as_const(cells)) {
            QString text;
            for (const ReportTextBox &line : lines)
                text += line.text;
            if (text == wanted)
                pieces = lines;
        }
    } else if (pharmacy) {
        // The first remark whose next line starts with digits, or the first
        // "血糖试纸（葡萄糖脱氢酶法）…" (beside no code or a short one), which
        // breaks inside its bracket: the end of one line and the next one's start.
        const QString lineEnd = kind == QStringLiteral("digits") ? QStringLiteral("流水号") : QStringLiteral("（葡萄");
        // For each box, the nearest earlier box of the same cell is its previous line; when that
        // line ends with lineEnd the two are the pieces, and either way the look back stops there.
        for (; page < pages.pageCount() && pieces.isEmpty(); ++page) {
            const QList<ReportTextBox> boxes = pages.pageText(page);
            for (qsizetype b = 1; b < boxes.size() && pieces.isEmpty(); ++b)
                for (qsizetype before = b - 1; before >= 0; --before)
                    if (boxes.at(before).cell == boxes.at(b).cell && boxes.at(b).cell >= 0) {
                        if (boxes.at(before).text.endsWith(lineEnd))
                            pieces = {boxes.at(before), boxes.at(b)};
                        break;
                    }
        }
        // The for loop adds one to page after the body that found the pair, so this takes it back:
        // a hit on index 1 leaves page at 2, and this makes it 1 again.
        --page;
        QCOMPARE(pieces.size(), 2);
        // The hit spans the line end: lineEnd and the next line's first four characters, such as
        // "流水号" then "2026" when the next line starts with "2026".
        wanted = lineEnd + pieces.at(1).text.left(4);
    } else {
        const QString text = kind == QStringLiteral("name") ? shopGoodsName(1) : shopRemark(1);
        // Looked for on the first page only, so page stays 0.
        pieces = wrappedStart(pages, 0, text);
        QCOMPARE(pieces.size(), 2);
        // The end of the first line and the start of the second.
        wanted = pieces.at(0).text.right(2) + pieces.at(1).text.left(2);
    }
    QVERIFY(!pieces.isEmpty());

    f.action("actFind")->trigger();
    f.window->findText()->setText(wanted);
    QTest::keyClick(f.window->findText(), Qt::Key_Return);
    // Any message means the hit was not found; the messages are printed on failure.
    QVERIFY2(f.prompts.messages().isEmpty(), qPrintable(f.prompts.messages().join('\n')));
    QCOMPARE(f.window->pageBox()->text(), QStringLiteral("%1 / %2").arg(page + 1).arg(pages.pageCount()));
    QCOMPARE(f.window->pageView()->markedPage(), page);
    // Every piece of the hit is marked, each on its own line.
    const QList<QRectF> marks = f.window->pageView()->markedPlaces();
    // One mark a piece, in the pieces' order, each overlapping its own line's box.
    QCOMPARE(marks.size(), pieces.size());
    for (int i = 0; i < marks.size(); ++i)
        QVERIFY(marks.at(i).intersects(pieces.at(i).rect));
}

void TestReportPreview::escapeLeavesTheFindBar()
{
    StatementFixture f(10);
    showActive(*f.window);
    f.action("actFind")->trigger();
    // Typed so the find bar holds text when Esc comes.
    QTest::keyClicks(f.window->findText(), QStringLiteral("DJ"));
    QTest::keyClick(f.window->findText(), Qt::Key_Escape);
    // The first Esc only hides the bar: the window stays shown and its dialog result is still 0.
    QVERIFY(f.window->findBar()->isHidden());
    QVERIFY(f.window->isVisible());
    QCOMPARE(f.window->result(), 0);
    // Esc once more, outside the find bar, closes the window.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    // Checked at once, with no wait, after the second Esc.
    QVERIFY(!f.window->isVisible());
}

void TestReportPreview::printAndPageSetup()
{
    StatementFixture f(10);
    // The print callback gets the window's layout, which for the statement is A4.
    f.action("actPrint")->trigger();
    QCOMPARE(f.printed.size(), 1);
    QCOMPARE(f.printed.last().pageSize().id(), QPageSize::A4);

    const QPageLayout letter(QPageSize(QPageSize::Letter), QPageLayout::Landscape, QMarginsF(20, 20, 20, 20));
    // Page setup is answered with Letter landscape; the next print takes that layout.
    f.output.answerPageSetup(letter);
    f.action("actPageSetup")->trigger();
    f.action("actPrint")->trigger();
    QCOMPARE(f.printed.size(), 2);
    QCOMPARE(f.printed.last().pageSize().id(), QPageSize::Letter);
    QCOMPARE(f.printed.last().orientation(), QPageLayout::Landscape);

    // A cancelled page setup keeps the layout chosen last.
    f.output.cancelPageSetup();
    f.action("actPageSetup")->trigger();
    QCOMPARE(f.window->printLayout().pageSize().id(), QPageSize::Letter);
}

void TestReportPreview::loadedReportPrintsThroughTheDialog()
{
    StatementFixture f(120);
    const QString file = f.folder.file(QStringLiteral("s.pdf"));
    f.triggerWithFile("actSave", file);
    f.triggerWithFile("actLoad", file);
    // A loaded file prints through the recording output's print dialog, answered with these
    // values, rather than through the window's callback, so printed stays empty.
    f.output.answerPrintDialog(1, 2, 3);
    f.action("actPrint")->trigger();
    QVERIFY(f.printed.isEmpty());
    const RecordingReportOutput::Run run = f.output.runs().last();
    QVERIFY(run.dialogAsked);
    // The answer gives two pages, A4 like the saved file.
    QCOMPARE(PdfReadBack::pageCount(run.pdf), 2);
    QCOMPARE(PdfReadBack::pageSizes(run.pdf).first().toSize(), QSize(595, 842));
    // Pages 2 and 3 as they print: the same picture as the saved file's. At
    // a point a pixel, since pages of one line a statement line look alike
    // at a glance.
    const std::unique_ptr<PdfReport> saved = PdfReport::load(file);
    // Both files read back, each page drawn at one pixel a point, 595 by 842.
    const std::unique_ptr<PdfReport> print = PdfReport::load(run.pdf);
    const QRectF a4(0, 0, 595, 842);
    for (int printed = 0; printed < 2; ++printed) {
        QList<double> differences;
        // Each printed page is compared with all three saved pages; the nearest must be the next
        // one: printed page 0 with saved page 1, printed page 1 with saved page 2.
        for (int page = 0; page < 3; ++page)
            differences << alignedDifference(pictureOf(*print, printed, a4, 595), pictureOf(*saved, page, a4, 595));
        const auto nearest = std::min_element(differences.cbegin(), differences.cend()) - differences.cbegin();
        QVERIFY2(nearest == printed + 1, qPrintable(QStringLiteral("printed page %1: %2, %3, %4")
                                                        .arg(printed + 1)
                                                        .arg(differences.at(0))
                                                        .arg(differences.at(1))
                                                        .arg(differences.at(2))));
    }
}

void TestReportPreview::sheetCells_data()
{
    using Row = QList<QVariant>;
    // boxes are the page's text boxes; rows are the cells wanted, QVariant() for an empty cell and
    // doubles for numbers, each row ending at its last filled cell.
    QTest::addColumn<QList<ReportTextBox>>("boxes");
    QTest::addColumn<QList<Row>>("rows");
    // Titles centred over three columns at 0-100, 100-200, 200-300.
    const QList<ReportTextBox> titles = {box(0, 35, 30, "单号"), box(0, 135, 30, "名称"), box(0, 235, 30, "金额")};
    // Columns span 0-100, 100-200 and 200-300; the second line has no middle box, so its middle
    // cell is empty and its amount stays in the last column.
    QTest::newRow("a line without its middle cell")
        << (titles + QList<ReportTextBox>{box(1, 2, 30, "A01"), box(1, 102, 30, "甲"), box(1, 270, 28, "12.50"),
                                          box(2, 2, 30, "A02"), box(2, 270, 28, "3")})
        << QList<Row>{{"单号", "名称", "金额"}, {"A01", "甲", 12.5}, {"A02", QVariant(), 3.0}};
    // The middle column's 0.5 and 2 both read as numbers, so both are doubles; the last has
    // "1,200", so "-3.5" stays text beside it; the first keeps "12345" as text beside "00123".
    QTest::newRow("a column is numbers only when all of it is")
        << (titles + QList<ReportTextBox>{box(1, 2, 30, "12345"), box(1, 102, 30, "0.5"), box(1, 270, 28, "-3.5"),
                                          box(2, 2, 30, "00123"), box(2, 102, 30, "2"), box(2, 270, 28, "1,200")})
        << QList<Row>{{"单号", "名称", "金额"}, {"12345", 0.5, "-3.5"}, {"00123", 2.0, "1,200"}};
    // Long digit strings and dates stay text even alone in their column.
    QTest::newRow("barcodes, slip numbers and dates stay text")
        << (titles + QList<ReportTextBox>{box(1, 2, 30, "6910000000003"), box(1, 102, 30, "20261214000001"),
                                          box(1, 270, 28, "2026-01-15")})
        << QList<Row>{{"单号", "名称", "金额"}, {"6910000000003", "20261214000001", "2026-01-15"}};
    // The heading on line -2 (y 76) lies above the table and stands in the first cell of its own
    // row; the 合计 line fills its first and last columns.
    QTest::newRow("lines outside the table fill cells from the left")
        << (QList<ReportTextBox>{box(-2, 120, 60, "客户对账单")} + titles +
            QList<ReportTextBox>{box(1, 2, 30, "A01"), box(1, 102, 30, "甲"), box(1, 270, 28, "5"),
                                 box(4, 2, 60, "合计"), box(4, 270, 28, "99")})
        << QList<Row>{{"客户对账单"}, {"单号", "名称", "金额"}, {"A01", "甲", 5.0}, {"合计", QVariant(), 99.0}};
    // Lines of one cell: a slip number and a name broken over two lines.
    ReportTextBox number1 = box(1, 2, 60, "20261214000");
    // Cell numbers tie the lines of each cell: cell 7 joins "20261214000" and "001", cell 8 the
    // name's two lines.
    ReportTextBox number2 = box(2, 2, 18, "001");
    ReportTextBox name1 = box(1, 102, 60, "复方氨酚烷");
    ReportTextBox name2 = box(2, 102, 36, "胺片");
    number1.cell = number2.cell = 7;
    name1.cell = name2.cell = 8;
    QTest::newRow("a wrapped cell is one cell of one row")
        << (titles + QList<ReportTextBox>{number1, name1, box(1, 270, 28, "12.50"), number2, name2,
                                          box(3, 2, 60, "20261214000002"), box(3, 270, 28, "1")})
        << QList<Row>{{"单号", "名称", "金额"}, {"20261214000001", "复方氨酚烷胺片", 12.5}, {"20261214000002", QVariant(), 1.0}};
    // Amounts right under their title at 100-200, remarks under a centred
    // title at 200-300: a short remark stands nearer the amounts than its title.
    const QList<ReportTextBox> remarkTitles = {box(0, 35, 30, "单号"), box(0, 170, 28, "金额"), box(0, 235, 30, "备注")};
    // The amounts title spans 170-198 and the remarks title 235-265; "R" at 203-209 stands nearer
    // the amounts title, yet, right of every amount, it lands under 备注.
    QTest::newRow("a text under no title goes where its column's texts allow")
        << (remarkTitles + QList<ReportTextBox>{box(1, 2, 30, "A01"), box(1, 173, 25, "12.50"), box(1, 203, 6, "R"),
                                                box(2, 2, 30, "A02"), box(2, 178, 20, "3.00")})
        << QList<Row>{{"单号", "金额", "备注"}, {"A01", 12.5, "R"}, {"A02", 3.0}};
    // A name column wider than its names: its title stands alone, right of them.
    const QList<ReportTextBox> wideTitles = {box(0, 35, 30, "单号"), box(0, 185, 30, "名称"), box(0, 370, 28, "金额")};
    // Names at 102-130 and 102-142 stand left of the 名称 title at 185-215, and 6.30 at 381-398 ends
    // where its title does.
    QTest::newRow("short names left of a title centred over a wide column")
        << (wideTitles + QList<ReportTextBox>{box(1, 2, 60, "20270227000001"), box(1, 102, 28, "客户付款"),
                                              box(1, 370, 28, "7000.35"), box(2, 2, 60, "20270228000001"),
                                              box(2, 102, 40, "连花清瘟胶囊"), box(2, 381, 17, "6.30")})
        << QList<Row>{{"单号", "名称", "金额"}, {"20270227000001", "客户付款", 7000.35}, {"20270228000001", "连花清瘟胶囊", 6.3}};
    // A footer box is left out by its band, not by its text.
    ReportTextBox pageNumber = box(6, 120, 60, "第 1 页 共 1 页");
    pageNumber.band = ReportTextBox::Band::PageFooter;
    QTest::newRow("page numbers are left out")
        << (titles + QList<ReportTextBox>{box(1, 2, 30, "A01"), box(1, 270, 28, "3"), pageNumber})
        << QList<Row>{{"单号", "名称", "金额"}, {"A01", QVariant(), 3.0}};
}

void TestReportPreview::sheetCells()
{
    using Row = QList<QVariant>;
    QFETCH(QList<ReportTextBox>, boxes);
    QFETCH(QList<Row>, rows);
    // The sheet is read from the boxes alone, since BoxPages paints nothing.
    const ReportSheet sheet = reportSheet(BoxPages(boxes));
    QCOMPARE(sheet.rows.size(), rows.size());
    for (int row = 0; row < rows.size(); ++row) {
        QCOMPARE(sheet.rows.at(row).size(), rows.at(row).size());
        for (int column = 0; column < rows.at(row).size(); ++column) {
            const QVariant &cell = sheet.rows.at(row).at(column);
            const QVariant &wanted = rows.at(row).at(column);
            // Types compared first, so 12.5 as a double and "12.50" as text cannot pass for each
            // other.
            QCOMPARE(cell.typeId(), wanted.typeId());
            QCOMPARE(cell, wanted);
        }
    }
}

void TestReportPreview::loadedCellLines_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("cells");
    // Each line gives texts as tableLinesPdf reads them; cells lists each cell found, in order,
    // its lines joined with nothing between.
    QTest::newRow("a name beside a short centred code goes on inside its bracket")
        << QStringList{"0:2026-11-08|60:血糖试纸（葡萄|c150:12345", "60:糖脱氢酶法）50", "60:片/盒"}
        << QStringList{"2026-11-08", "血糖试纸（葡萄糖脱氢酶法）50片/盒", "12345"};
    // The name's second line opens a bracket and its third closes it: all three lines make one
    // cell.
    QTest::newRow("a name beside no code, its next line opening a bracket")
        << QStringList{"0:2026-11-05|60:蒲地蓝消炎口服|r230:8.40", "60:液（10ml×10", "60:支）"}
        << QStringList{"2026-11-05", "蒲地蓝消炎口服液（10ml×10支）", "8.40"};
    QTest::newRow("a remark goes on with digits at a line's start")
        << QStringList{"0:2026-11-27|60:客户付款|r180:7000.35|190:支付宝转账，对方户名", "190:杭州仁和，流水号",
                       "190:2026121588800012"}
        << QStringList{"2026-11-27", "客户付款", "7000.35", "支付宝转账，对方户名杭州仁和，流水号2026121588800012"};
    QTest::newRow("a name and a remark go on on the same line")
        << QStringList{"0:2026-11-09|60:复方氨酚烷胺片|190:随货同行单两份，批", "60:（感冒灵颗粒加|190:号20261105A"}
        << QStringList{"2026-11-09", "复方氨酚烷胺片（感冒灵颗粒加", "随货同行单两份，批号20261105A"};
    // The code's second line, centred on the same x as its first, goes on the same cell.
    QTest::newRow("a centred code goes on centred")
        << QStringList{"0:2026-11-08|60:血糖试纸|c150:8690012345678", "c150:9012345"}
        << QStringList{"2026-11-08", "血糖试纸", "86900123456789012345"};
    // The "+" line stands 1.5 points lower than a cell's next line would, so it starts a new row.
    QTest::newRow("the next row starts afresh, close under the last")
        << QStringList{"0:2026-11-01|60:阿莫西林胶囊", "+0:2026-11-02|60:连花清瘟胶囊"}
        << QStringList{"2026-11-01", "阿莫西林胶囊", "2026-11-02", "连花清瘟胶囊"};
    // "3.00" on the second line has nothing above it, so that line starts a row and "（感冒灵颗粒"
    // becomes a cell of its own.
    QTest::newRow("a line with a text that goes on with nothing above starts a row")
        << QStringList{"0:A01|60:复方氨酚烷胺片", "60:（感冒灵颗粒|r180:3.00"}
        << QStringList{"A01", "复方氨酚烷胺片", "（感冒灵颗粒", "3.00"};
}

// A loaded page's cells, read by where their lines stand.
void TestReportPreview::loadedCellLines()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, cells);
    const TempProgramFolder folder;
    const QString path = folder.file(QStringLiteral("lines.pdf"));
    // Written through QPdfWriter and loaded through PdfReport, as a saved statement is loaded.
    writeFile(path, tableLinesPdf(lines));
    const std::unique_ptr<PdfReport> pdf = PdfReport::load(path);
    QStringList read;
    // reportTextCells groups the page's boxes into cells by where their lines stand.
    for (const ReportTextCell &cell : reportTextCells(pdf->pageText(0)))
        read << cell.text();
    QCOMPARE(read, cells);
}

void TestReportPreview::exportExcel_data()
{
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<bool>("longCodes");
    // The paper of a page setup before the export and the save; A4 as the template sets it when invalid.
    QTest::addColumn<QPageLayout>("paper");
    // An invalid layout means no page setup before the export.
    QTest::newRow("the statement as prepared") << false << false << QPageLayout();
    QTest::newRow("the statement saved and loaded") << true << false << QPageLayout();
    QTest::newRow("saved and loaded, with codes of up to 20 characters") << true << true << QPageLayout();
    QTest::newRow("saved on A5 and loaded")
        << true << false << QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10));
    QTest::newRow("saved on A4 landscape and loaded")
        << true << false << QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10));
}

namespace {

// The cells of every row of a sheet of eleven columns read back, an empty
// cell as ["empty"].
QList<QJsonArray> sheetRows(const QJsonObject &sheet)
{
    QList<QJsonArray> rows;
    // A sheet of any other width records a failure and gives no rows, so the comparisons that
    // follow fail too.
    if (sheet.value(QStringLiteral("ncols")).toInt() != 11) {
        QTest::qFail(qPrintable(QStringLiteral("the sheet has %1 columns").arg(sheet.value(QStringLiteral("ncols")).toInt())),
                     __FILE__, __LINE__);
        return rows;
    }
    for (int row = 0; row < sheet.value(QStringLiteral("nrows")).toInt(); ++row) {
        QJsonArray cells;
        for (int column = 0; column < 11; ++column) {
            const QJsonArray cell = xlsCell(sheet, row, column);
            // Each cell is an array of kind and value, such as ["text", "A01"] or ["number",
            // 12.5]; a missing or empty cell becomes ["empty"] on both sides.
            cells << (cell.isEmpty() || cell.at(0) == QStringLiteral("empty") ? QJsonArray{QStringLiteral("empty")} : cell);
        }
        rows << cells;
    }
    return rows;
}

QString compact(const QJsonArray &cells) { return QString::fromUtf8(QJsonDocument(cells).toJson(QJsonDocument::Compact)); }

// What sets the rows apart from the wanted ones: how many there are, the
// wanted rows whose goods name (third cell) is nowhere whole, and the first
// rows that differ.
QString sheetDifferences(const QList<QJsonArray> &rows, const QList<QJsonArray> &wanted)
{
    // The goods name is the second element of the third cell.
    const auto name = [](const QJsonArray &row) { return row.at(2).toArray().at(1).toString(); };
    QSet<QString> names;
    for (const QJsonArray &row : rows)
        names << name(row);
    // A wanted text name found in no row at all counts as not whole.
    const qsizetype cut = std::count_if(wanted.cbegin(), wanted.cend(), [&](const QJsonArray &row) {
        return row.at(2).toArray().at(0) == QStringLiteral("text") && !names.contains(name(row));
    });
    QString text = QStringLiteral("%1 rows for %2; %3 goods names not whole").arg(rows.size()).arg(wanted.size()).arg(cut);
    int shown = 0;
    // Up to four differing rows are shown; value() gives an empty array past either end, so a
    // missing row shows as [].
    for (qsizetype row = 0; row < std::max(rows.size(), wanted.size()) && shown < 4; ++row)
        if (rows.value(row) != wanted.value(row)) {
            text += QStringLiteral("\nrow %1: %2\nwanted: %3").arg(row + 1).arg(compact(rows.value(row)), compact(wanted.value(row)));
            ++shown;
        }
    return text;
}

// Whether a later line of some cell on the pages starts with a digit.
bool someCellGoesOnWithADigit(const ReportPages &pages)
{
    for (int page = 0; page < pages.pageCount(); ++page) {
        // Cell numbers met so far on this page; a box of a cell already met is a later line of it.
        QSet<int> started;
        for (const ReportTextBox &box : pages.pageText(page)) {
            // Boxes with a cell below 0 belong to no cell and never count, though they are added
            // to the set.
            if (box.cell >= 0 && started.contains(box.cell) && !box.text.isEmpty() && box.text.front().isDigit())
                return true;
            started << box.cell;
        }
    }
    return false;
}

} // namespace

void TestReportPreview::exportExcel()
{
    QFETCH(bool, loaded);
    QFETCH(bool, longCodes);
    QFETCH(QPageLayout, paper);
    const ReportData &data = longCodes ? m_pharmacyLongCodes : m_pharmacy;
    StatementFixture f(data);
    // The page setup is done first, and the window's pages must then have the paper's size.
    if (paper.isValid()) {
        f.output.answerPageSetup(paper);
        f.action("actPageSetup")->trigger();
        QCOMPARE(f.window->pages().pageLayout(0).fullRectPoints().size(), paper.fullRectPoints().size());
    }
    // At least five pages, so the export spans page breaks.
    QVERIFY(f.window->pages().pageCount() >= 5);
    // The data has what breaks a line-by-line reading: a remark that goes on
    // with digits at its next line's start.
    QVERIFY(someCellGoesOnWithADigit(f.window->pages()));
    QStringList opened;
    // The opener records the path instead of starting a program; the export must open the written
    // file once.
    setFileOpener([&opened](const QString &path) {
        opened << path;
        return true;
    });
    const QString preparedPath = f.folder.file(QStringLiteral("对账单.xls"));
    f.triggerWithFile("actExportExcel", preparedPath);
    QCOMPARE(f.prompts.shown().last().filter, QStringLiteral("Excel 文件 (*.xls)"));
    QVERIFY(f.prompts.messages().isEmpty());
    QCOMPARE(opened, QStringList{preparedPath});
    const QList<QJsonArray> prepared = sheetRows(readXlsBack(preparedPath));

    // Every value of every page under its own title, numbers as numbers,
    // empty cells empty; the sheet's head once, no page numbers, the
    // closing band last.
    const QStringList titles = {"日期", "单据号", "商品名称", "商品编号/助记符", "单位", "数量",
                                "单价", "销售金额", "收款金额", "余额(欠款)", "备注说明"};
    // Field names in column order, matching titles; numbers lists the fields exported as numbers.
    const QStringList fields = {"strdrq", "ddbh", "spmc", "xhgg", "dw", "ddsl", "dj", "ddje", "yfkje", "qkje", "bzsm"};
    const QStringList numbers = {"ddsl", "dj", "ddje", "yfkje", "qkje"};
    const auto text = [](const QString &value) { return QJsonArray({QStringLiteral("text"), value}); };
    QList<QJsonArray> wanted;
    for (const QVariantMap &line : data.rows.first().details) {
        QJsonArray cells;
        for (const QString &field : fields) {
            const QString value = line.value(field).toString();
            // An empty value is an empty cell, a number field a number parsed from its text,
            // anything else text.
            cells << (value.isEmpty()          ? QJsonArray{QStringLiteral("empty")}
                      : numbers.contains(field) ? QJsonArray({QStringLiteral("number"), value.toDouble()})
                                                : text(value));
        }
        wanted << cells;
    }
    // The closing band's one filled cell, then empty cells up to eleven.
    QJsonArray closing{text(QStringLiteral("电话：0571-88886666"))};
    while (closing.size() < 11)
        closing << QJsonArray{QStringLiteral("empty")};
    wanted << closing;
    QJsonArray titleCells;
    for (const QString &title : titles)
        titleCells << text(title);
    // The title row is found in the prepared sheet; rows up to it are the head, and the rows after
    // must be exactly the details then the closing row, so titles and page numbers may not repeat
    // in the body.
    const qsizetype titleRow = prepared.indexOf(titleCells);
    QVERIFY(titleRow >= 0);
    const QList<QJsonArray> head = prepared.first(titleRow + 1);
    const QList<QJsonArray> body = prepared.sliced(titleRow + 1);
    QVERIFY2(body == wanted, qPrintable(sheetDifferences(body, wanted)));

    if (loaded) {
        // The statement saved and loaded exports as it was prepared, cell
        // by cell. A loaded file knows no bands: its pages' heads and feet
        // stay, and are left out here.
        const QString saved = f.folder.file(QStringLiteral("对账单.pdf"));
        // The prepared statement is saved, loaded and exported again to a second file.
        f.triggerWithFile("actSave", saved);
        f.triggerWithFile("actLoad", saved);
        QVERIFY(f.window->showsLoadedFile());
        const QString path = f.folder.file(QStringLiteral("对账单_读回.xls"));
        f.triggerWithFile("actExportExcel", path);
        QVERIFY(f.prompts.messages().isEmpty());
        QList<QJsonArray> rows = sheetRows(readXlsBack(path));
        // A first cell starting "第", any spaces, digits, spaces and "页" is a page number, such as
        // "第 2 页".
        static const QRegularExpression pageNumber(QStringLiteral("^第\\s*\\d+\\s*页"));
        // Walked from the end down to just after the title row, so removeAt does not shift rows
        // not yet checked; rows that repeat the head or hold a page number are dropped.
        for (qsizetype row = rows.size() - 1; row > titleRow; --row)
            if (head.contains(rows.at(row)) || pageNumber.match(rows.at(row).at(0).toArray().at(1).toString()).hasMatch())
                rows.removeAt(row);
        QVERIFY2(rows == prepared, qPrintable(sheetDifferences(rows, prepared)));
    }
    setFileOpener({});

    // No program for the file: the window says where it is.
    setFileOpener([](const QString &) { return false; });
    // Named without a suffix: the message gives the path with ".xls" added.
    f.triggerWithFile("actExportExcel", f.folder.file(QStringLiteral("二")));
    setFileOpener({});
    QCOMPARE(f.prompts.messages(), QStringList{QStringLiteral("报表已导出到 %1").arg(f.folder.file(QStringLiteral("二.xls")))});
}

void TestReportPreview::exportJpeg_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<QString>("dpi");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QSize>("size");
    // At 150 dpi A4 is 595 × 150 / 72 = 1,239.6 by 842 × 150 / 72 = 1,754.2 pixels, rounded to
    // 1,240 by 1,754; three pages take "_1" to "_3", a single page no number.
    QTest::newRow("three pages at 150 dpi") << 120 << QStringLiteral("150")
                                            << QStringList{"单_1.jpg", "单_2.jpg", "单_3.jpg"} << QSize(1240, 1754);
    QTest::newRow("one page at 72 dpi") << 5 << QStringLiteral("72") << QStringList{"单.jpg"} << QSize(595, 842);
}

void TestReportPreview::exportJpeg()
{
    QFETCH(int, lines);
    QFETCH(QString, dpi);
    QFETCH(QStringList, files);
    QFETCH(QSize, size);
    StatementFixture f(lines);
    // The file name is answered first, then the resolution asked in an input box.
    f.prompts.answerText(f.folder.file(QStringLiteral("单")));
    f.prompts.answerText(dpi);
    f.action("actExportJpeg")->trigger();
    QVERIFY(f.prompts.messages().isEmpty());
    QCOMPARE(f.prompts.shown().at(1).kind, QStringLiteral("input"));
    QCOMPARE(f.prompts.shown().at(0).filter, QStringLiteral("JPEG 图片 (*.jpg)"));
    // Listed by name, so three files come in page order.
    QStringList written = QDir(f.folder.path()).entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
    QCOMPARE(written, files);
    for (const QString &name : files) {
        QImageReader reader(f.folder.file(name));
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        const QImage image = reader.read();
        QCOMPARE(image.size(), size);
        // The dpi is stored in the image: dots per metre times 0.0254 gives it back, 150 or 72.
        QCOMPARE(qRound(image.dotsPerMeterX() * 0.0254), dpi.toInt());
        // A pixel near the corner must be near white: pages are exported on a white ground.
        QVERIFY(qGray(image.pixel(2, 2)) > 250);
    }
}

void TestReportPreview::loadedPagesKeepTheirOrientation_data()
{
    // Each page shows 842 x 595 points, with a black block in its top
    // right-hand corner.
    QTest::addColumn<QByteArray>("pdf");
    QTest::addColumn<QString>("rightText");
    const QString number = QStringLiteral("20261212000001");
    // In PDF coordinates y grows upward: the /Rotate 90 page's block at (10, 752) lies near its
    // top left-hand corner; the crop box spans 842 by 595, and its block at (842, 695) stands 742
    // to 822 across and 20 to 100 down from the crop box's top, while the block at (0, 0) lies
    // outside it.
    QTest::newRow("landscape A4 written by another program")
        << writtenPdf(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF()), number) << number;
    // An upright page turned a quarter clockwise: its top left-hand corner
    // comes to the top right.
    QTest::newRow("upright page with /Rotate 90")
        << handMadePdf("/MediaBox [0 0 595 842] /Rotate 90", "0 0 0 rg 10 752 80 80 re f") << QString();
    // Only the crop box shows; the block outside it does not.
    QTest::newRow("crop box inside a larger media box")
        << handMadePdf("/MediaBox [0 0 1000 1000] /CropBox [100 200 942 795]",
                       "0 0 0 rg 842 695 80 80 re f 0 0 100 100 re f")
        << QString();
}

void TestReportPreview::loadedPagesKeepTheirOrientation()
{
    QFETCH(QByteArray, pdf);
    QFETCH(QString, rightText);
    StatementFixture f(5);
    const QString file = f.folder.file(QStringLiteral("横向.pdf"));
    writeFile(file, pdf);
    f.triggerWithFile("actLoad", file);
    QVERIFY(f.prompts.messages().isEmpty());
    // Each row shows as 842 by 595 points, however the file made it.
    QCOMPARE(f.window->pageView()->pagePoints(0).toSize(), QSize(842, 595));
    // Places as shares of the page: the block's, and two corners that must stay light.
    const QPointF block(0.94, 0.08);
    const QPointF topLeft(0.06, 0.08);
    const QPointF bottomLeft(0.06, 0.92);

    if (!rightText.isEmpty()) {
        const QList<ReportTextBox> boxes = f.window->pages().pageText(0);
        const auto found = std::find_if(boxes.cbegin(), boxes.cend(),
                                        [&](const ReportTextBox &b) { return b.text.contains(rightText); });
        QVERIFY(found != boxes.cend());
        // The text must lie in the right third: left edge past 561.3 and right edge inside 842.
        QVERIFY(found->rect.left() > 842 * 2 / 3.0 && found->rect.right() < 842);
    }

    f.prompts.answerText(f.folder.file(QStringLiteral("横向.jpg")));
    f.prompts.answerText(QStringLiteral("72"));
    f.action("actExportJpeg")->trigger();
    QVERIFY(f.prompts.messages().isEmpty());
    const QImage jpeg(f.folder.file(QStringLiteral("横向.jpg")));
    // 72 dpi gives one pixel a point, so the JPEG is 842 by 595.
    QCOMPARE(jpeg.size(), QSize(842, 595));
    QVERIFY(darkAt(jpeg, block));
    QVERIFY(!darkAt(jpeg, topLeft));
    QVERIFY(!darkAt(jpeg, bottomLeft));

    // Printed through the dialog, read back and drawn at 421 pixels across, half a pixel a point,
    // then the same three places checked.
    f.output.answerPrintDialog();
    f.action("actPrint")->trigger();
    const QString printed = f.output.runs().last().pdf;
    QCOMPARE(PdfReadBack::pageSizes(printed).value(0).toSize(), QSize(842, 595));
    const std::unique_ptr<PdfReport> back = PdfReport::load(printed);
    const QImage print = pictureOf(*back, 0, QRectF(0, 0, 842, 595), 421);
    QVERIFY(darkAt(print, block));
    QVERIFY(!darkAt(print, topLeft));
    QVERIFY(!darkAt(print, bottomLeft));
}

void TestReportPreview::loadedPdfFitsPageSetup_data()
{
    QTest::addColumn<QPageLayout>("paper");
    QTest::addColumn<QRectF>("content");
    // A4 scales by 420 / 595 to fill A5's 420 by 595. Landscape A5 is 595 by 420 points; 10 mm
    // margins leave about 363 points high, so the page is 363.2 × 595 / 842 ≈ 256.7 wide, and (595
    // − 256.8) / 2 ≈ 169.1 puts it in the middle.
    QTest::newRow("A4 on A5") << QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Portrait, QMarginsF())
                              << QRectF(0, 0, 420, 595);
    // 10 mm margins leave 363 points of height; the upright page stands in
    // the middle of the sheet.
    QTest::newRow("A4 on A5 landscape with margins")
        << QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10),
                       QPageLayout::Millimeter)
        << QRectF(169.2, 28.3, 256.8, 363.2);
}

void TestReportPreview::loadedPdfFitsPageSetup()
{
    QFETCH(QPageLayout, paper);
    QFETCH(QRectF, content);
    StatementFixture f(10);
    const QString file = f.folder.file(QStringLiteral("对账单.pdf"));
    // Saved and loaded first, so the page setup fits the loaded PDF's page to the sheet.
    f.triggerWithFile("actSave", file);
    f.triggerWithFile("actLoad", file);
    const std::unique_ptr<PdfReport> original = PdfReport::load(file);
    QCOMPARE(original->pageLayout(0).fullRectPoints().size(), QSize(595, 842));

    f.output.answerPageSetup(paper);
    f.action("actPageSetup")->trigger();
    const QSize sheet = paper.fullRectPoints().size();
    // The view shows the whole sheet; text boxes, where a find marks, must lie within content to a
    // point.
    QCOMPARE(f.window->pageView()->pagePoints(0).toSize(), sheet);
    // Found text is marked where it now stands.
    for (const ReportTextBox &box : f.window->pages().pageText(0))
        QVERIFY2(content.adjusted(-1, -1, 1, 1).contains(box.rect), qPrintable(box.text));

    f.output.answerPrintDialog();
    f.action("actPrint")->trigger();
    const QString printed = f.output.runs().last().pdf;
    QCOMPARE(PdfReadBack::pageCount(printed), 1);
    // One page, of the sheet's size.
    QCOMPARE(PdfReadBack::pageSizes(printed).value(0).toSize(), sheet);
    // The whole page, every column of it, scaled into its place.
    const std::unique_ptr<PdfReport> back = PdfReport::load(printed);
    // The original page drawn whole at 400 pixels across, against the print's content rectangle
    // drawn at the same width.
    const QImage wanted = pictureOf(*original, 0, QRectF(0, 0, 595, 842), 400);
    const QImage print = pictureOf(*back, 0, content, 400);
    // A page whose right-hand columns were cut off, for scale.
    QImage cut = wanted;
    // The same page with its right third whitened; its ink difference is the yardstick, and the
    // print must differ by under a quarter of it.
    QPainter(&cut).fillRect(QRect(cut.width() * 2 / 3, 0, cut.width(), cut.height()), Qt::white);
    const double difference = inkDifference(print, wanted);
    QVERIFY2(difference < inkDifference(cut, wanted) / 4,
             qPrintable(QStringLiteral("%1 against %2").arg(difference).arg(inkDifference(cut, wanted))));
}

void TestReportPreview::posterPageStaysWithinPictureBound()
{
    TempProgramFolder folder;
    const QString file = folder.file(QStringLiteral("海报.pdf"));
    // A 200-inch square page, 14,400 points each way.
    writeFile(file, writtenPdf(QPageLayout(QPageSize(QSizeF(200, 200), QPageSize::Inch), QPageLayout::Portrait,
                                           QMarginsF()),
                               QStringLiteral("海报")));
    const std::unique_ptr<PdfReport> poster = PdfReport::load(file);
    QCOMPARE(poster->pageLayout(0).fullRectPoints().size(), QSize(14400, 14400));

    // Printed at 300 dpi the page would be 60,000 pixels each way.
    PictureSizes printer(QSize(60000, 60000), 300);
    {
        // Scaled from points to 300-dpi pixels, 300 / 72 ≈ 4.17, so the 14,400-point page covers
        // the 60,000-pixel device.
        QPainter painter(&printer);
        painter.scale(300 / 72.0, 300 / 72.0);
        poster->paintPage(painter, 0);
    }
    QVERIFY(!printer.pictures.isEmpty());
    qint64 pixels = 0;
    for (const QSize &picture : printer.pictures) {
        // No picture may exceed MaxPicturePixels on a side, and all together may hold no more
        // pixels than its square.
        QVERIFY(picture.width() <= PdfReport::MaxPicturePixels && picture.height() <= PdfReport::MaxPicturePixels);
        pixels += qint64(picture.width()) * picture.height();
    }
    QVERIFY(pixels <= qint64(PdfReport::MaxPicturePixels) * PdfReport::MaxPicturePixels);
    // The pictures must together cover the whole device, give or take 10 pixels at each edge.
    QVERIFY(printer.covered.adjusted(-10, -10, 10, 10).contains(QRectF(0, 0, 60000, 60000)));

    // Exported at 150 dpi it would be 30,000 pixels each way.
    const QString jpeg = folder.file(QStringLiteral("海报.jpg"));
    // One file, named as given, for one page.
    QCOMPARE(exportReportJpeg(*poster, jpeg, 150), QStringList{jpeg});
    const QSize exported = QImageReader(jpeg).size();
    // 200 inches at 150 dpi would be 30,000 pixels; the export is held to the bound, at most 10
    // pixels under it, and stays square.
    QVERIFY2(exported.width() <= PdfReport::MaxPicturePixels && exported.width() > PdfReport::MaxPicturePixels - 10,
             qPrintable(QStringLiteral("%1 x %2").arg(exported.width()).arg(exported.height())));
    QCOMPARE(exported.height(), exported.width());
}

void TestReportPreview::landscapePageTakesListedPaperTurned()
{
    // A driver that lists its sheets upright, as they all do.
    const PrinterPapers office{QStringLiteral("办公室"), false, {QPageSize(QPageSize::A5), QPageSize(QPageSize::A4)}};
    TempProgramFolder folder;
    const QString file = folder.file(QStringLiteral("横向.pdf"));
    writeFile(file, writtenPdf(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF()), "横向"));
    const QPageLayout chosen = paperForPrinter(PdfReport::load(file)->pageLayout(0), office);
    // A4 comes back turned to landscape, though A5 is listed first and both are listed upright.
    QCOMPARE(chosen.pageSize().id(), QPageSize::A4);
    QCOMPARE(chosen.orientation(), QPageLayout::Landscape);
}

void TestReportPreview::pageSetupLaysOutAgain_data()
{
    QTest::addColumn<QPageLayout>("chosen");
    const QMarginsF margins(10, 10, 10, 10);
    QTest::newRow("A4 to A5") << QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Portrait, margins,
                                             QPageLayout::Millimeter);
    QTest::newRow("portrait to landscape") << QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, margins,
                                                          QPageLayout::Millimeter);
}

void TestReportPreview::pageSetupLaysOutAgain()
{
    QFETCH(QPageLayout, chosen);
    // The statement over the suite's 120 slip numbers, each detail line with its own.
    StatementReport f(statementOfSlips(m_slipNumbers));
    // Both answers queued before the preview opens: page setup, then the print dialog.
    f.output.answerPageSetup(chosen);
    f.output.answerPrintDialog();
    QString pageBox;
    QStringList shownTexts;
    QList<QSize> shownSizes;
    // Runs when showPreview opens the window: goes to the last page, sets up the page, notes the
    // page box and each page's size and text, then prints.
    f.output.driveNextPreview([&](ReportPreviewWindow &window) {
        actionOf(window, "actLast")->trigger();
        actionOf(window, "actPageSetup")->trigger();
        // Read just after page setup, so it shows where the new pages leave the view.
        pageBox = window.pageBox()->text();
        for (int page = 0; page < window.pages().pageCount(); ++page) {
            shownSizes << window.pages().pageLayout(page).fullRectPoints().size();
            shownTexts << pageTextOf(window.pages(), page);
        }
        actionOf(window, "actPrint")->trigger();
    });
    f.report.showPreview();

    // The pages shown are on the paper chosen.
    const int pages = int(shownSizes.size());
    QCOMPARE(pageBox, QStringLiteral("1 / %1").arg(pages));
    for (const QSize &size : shownSizes)
        QCOMPARE(size, chosen.fullRectPoints().size());

    // The print is the preview page for page, every column on every sheet, every line once.
    const QString pdf = f.output.printedRuns().last().pdf;
    // The print is read back two ways: pageTexts to compare with the preview, rawPageTexts with
    // spaces removed for titles and numbers.
    QCOMPARE(PdfReadBack::pageCount(pdf), pages);
    for (const QSizeF &size : PdfReadBack::pageSizes(pdf))
        QCOMPARE(size.toSize(), chosen.fullRectPoints().size());
    const QStringList printed = PdfReadBack::pageTexts(pdf);
    const QStringList drawn = PdfReadBack::rawPageTexts(pdf);
    QString allLines;
    for (int page = 0; page < pages; ++page) {
        QCOMPARE(sortedCharacters(printed.value(page)), sortedCharacters(shownTexts.at(page)));
        const QString text = withoutSpaces(drawn.value(page));
        for (const QString &title : StatementTitles)
            QVERIFY2(text.contains(title), qPrintable(QStringLiteral("page %1: %2").arg(page + 1).arg(title)));
        allLines += text;
    }
    // Each slip number exactly once across all pages: none lost or printed twice at a page break.
    for (const QString &number : std::as_const(m_slipNumbers))
        QCOMPARE(allLines.count(number), 1);
}

void TestReportPreview::fixedColumnsShrinkToANarrowerPaper()
{
    // Eleven columns of 62 pixels fit A4 (718 pixels inside its margins), not A5 (484).
    QString cells;
    // Eleven header cells and eleven detail cells of width 62; the page-header band holds the
    // titles, the detail band a row per data line.
    QString titles;
    for (int column = 1; column <= 11; ++column) {
        titles += QStringLiteral("<th width=\"62\">列%1</th>").arg(column);
        cells += QStringLiteral("<td width=\"62\">值%1</td>").arg(column);
    }
    const QString text = QStringLiteral("<html><head><meta name=\"paper\" content=\"A4\"><title>宽表</title></head><body>"
                                        "<div data-band=\"page-header\"><table cellspacing=\"0\"><tr>%1</tr></table></div>"
                                        "<div data-band=\"detail\"><table cellspacing=\"0\"><tr>%2</tr></table></div>"
                                        "</body></html>")
                             .arg(titles, cells);
    TempProgramFolder folder;
    RecordingReportOutput output;
    // The template is written into the folder's report directory and loaded from there like the
    // shipped ones.
    QDir(folder.path()).mkpath(QStringLiteral("report"));
    writeFile(folder.file(QStringLiteral("report/wide.html")), text.toUtf8());
    Report report;
    report.setDataSource(std::make_shared<FixedReportData>(statementReportData(3)));
    QVERIFY(report.loadFromFile(QStringLiteral("report/wide")));
    report.prepare();
    const QPageLayout a5(QPageSize(QPageSize::A5), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                         QPageLayout::Millimeter);
    // Laid out again on A5 with 10 mm margins; the prepared pages now have A5's size.
    const PreparedReport *pages = report.relayout(a5);
    QCOMPARE(pages->pageLayout(0).fullRectPoints().size(), a5.fullRectPoints().size());
    report.setShowPrintDialog(false);
    report.print();
    const QString printed = PdfReadBack::pageTexts(output.runs().last().pdf).value(0);
    // Every column on the sheet, in its order, within the paper's width.
    QVERIFY2(printed.contains(QRegularExpression(QStringLiteral("列1\\s+列2\\s+.*列10\\s+列11"))), qPrintable(printed));
    // The values' row once per detail line, three times, each with all eleven in order.
    QCOMPARE(printed.count(QRegularExpression(QStringLiteral("值1\\s+值2\\s+.*值10\\s+值11"))), 3);
    const QRectF paper(QPointF(), a5.fullRectPoints().size());
    // Each text box lies inside the A5 sheet.
    for (const ReportTextBox &box : pages->pageText(0))
        QVERIFY2(paper.contains(box.rect), qPrintable(box.text));
}

void TestReportPreview::documentNames_data()
{
    QTest::addColumn<QString>("templateFile");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("file");
    // keys are the document keys set on the report; title is the window's and print job's name;
    // file is the name offered, without suffix.
    QTest::newRow("statement") << QStringLiteral("sdgck2w_dz.html")
                               << QStringList{"张三", "2026-01-01", "2026-01-31"}
                               << QStringLiteral("客户对账单_张三_2026-01-01_2026-01-31")
                               << QStringLiteral("客户对账单_张三_2026-01-01_2026-01-31");
    QTest::newRow("slip") << QStringLiteral("sdg4em.html") << QStringList{"20261213000001"}
                          << QStringLiteral("销售单_20261213000001") << QStringLiteral("销售单_20261213000001");
    // Each of / : * ? " < > | becomes "_": "A/B:药房*?\"<>|" gives "A_B_药房" and six underscores,
    // then the "_" before the date, seven in a row.
    QTest::newRow("characters a file name cannot hold")
        << QStringLiteral("sdgck2w_dz.html") << QStringList{"A/B:药房*?\"<>|", "2026-01-01", "2026-01-31"}
        << QStringLiteral("客户对账单_A/B:药房*?\"<>|_2026-01-01_2026-01-31")
        << QStringLiteral("客户对账单_A_B_药房_______2026-01-01_2026-01-31");
    // The empty key is left out of both; the trailing ".." is dropped from the file name only.
    QTest::newRow("a name ending in dots") << QStringLiteral("sdgck2w_dz.html") << QStringList{"..", "", ".."}
                                           << QStringLiteral("客户对账单_.._..") << QStringLiteral("客户对账单_.._");
    // The title keeps every character; the file name is cut to 61 of them: 16 bytes for "客户对账单_"
    // and 183 for the 61 three-byte characters in UTF-8, 203 with ".jpg".
    QTest::newRow("a very long customer name")
        << QStringLiteral("sdgck2w_dz.html") << QStringList{QString(100, QChar(0x836F)), "2026-01-01", "2026-01-31"}
        << QStringLiteral("客户对账单_") + QString(100, QChar(0x836F)) + QStringLiteral("_2026-01-01_2026-01-31")
        << QStringLiteral("客户对账单_") + QString(61, QChar(0x836F));
    // A page of text pasted as a key: the files offered are cut without reading it through.
    QTest::newRow("a key of 100,000 characters")
        << QStringLiteral("sdgck2w_dz.html") << QStringList{QString(100000, QChar(0x836F))}
        << QStringLiteral("客户对账单_") + QString(100000, QChar(0x836F))
        << QStringLiteral("客户对账单_") + QString(61, QChar(0x836F));
}

void TestReportPreview::documentNames()
{
    QFETCH(QString, templateFile);
    QFETCH(QStringList, keys);
    QFETCH(QString, title);
    QFETCH(QString, file);
    StatementReport f(statementReportData(5), templateFile);
    f.report.setDocumentKeys(keys);
    QString shownTitle;
    QStringList offered;
    // Each dialog is cancelled, so nothing is written; only the name suggested is kept.
    f.output.driveNextPreview([&](ReportPreviewWindow &window) {
        shownTitle = window.windowTitle();
        for (const char *name : {"actSave", "actExportExcel", "actExportJpeg"}) {
            f.prompts.answerCancel();
            actionOf(window, name)->trigger();
            offered << QFileInfo(f.prompts.shown().last().suggested).fileName();
        }
    });
    f.report.showPreview();
    QCOMPARE(shownTitle, title);
    QCOMPARE(f.output.runs().last().documentName, title);
    QCOMPARE(offered, QStringList({file + ".pdf", file + ".xls", file + ".jpg"}));
    // The longest offered name, with its suffix, fits 255 bytes in UTF-8.
    QVERIFY(QString(file + ".jpg").toUtf8().size() <= 255);

    // A print job carries the name too.
    f.report.setShowPrintDialog(false);
    // Printed without the dialog; the run carries the full title as its document name.
    f.report.print();
    QCOMPARE(f.output.runs().last().documentName, title);
}

void TestReportPreview::replacingAsksFirst_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("replace");
    QTest::newRow("save, kept") << QStringLiteral("actSave") << QStringLiteral("单.pdf") << false;
    QTest::newRow("save, replaced") << QStringLiteral("actSave") << QStringLiteral("单.pdf") << true;
    QTest::newRow("Excel, kept") << QStringLiteral("actExportExcel") << QStringLiteral("单.xls") << false;
    QTest::newRow("Excel, replaced") << QStringLiteral("actExportExcel") << QStringLiteral("单.xls") << true;
    QTest::newRow("JPEG, kept") << QStringLiteral("actExportJpeg") << QStringLiteral("单.jpg") << false;
    QTest::newRow("JPEG, replaced") << QStringLiteral("actExportJpeg") << QStringLiteral("单.jpg") << true;
}

void TestReportPreview::replacingAsksFirst()
{
    QFETCH(QString, action);
    QFETCH(QString, file);
    QFETCH(bool, replace);
    StatementFixture f(5);
    setFileOpener([](const QString &) { return true; });
    const QString path = f.folder.file(file);
    // The file already there, with bytes the write would change.
    writeFile(path, "旧的文件");
    // The name is typed without its suffix: the file it becomes is the one asked about.
    f.prompts.answerText(f.folder.file(QStringLiteral("单")));
    // Answers queued in the order asked: name, replace question, and the resolution only when a
    // JPEG is replaced.
    replace ? f.prompts.answerYes() : f.prompts.answerNo();
    if (replace && action == QLatin1String("actExportJpeg"))
        f.prompts.answerText(QStringLiteral("72"));
    f.action(action.toLatin1().constData())->trigger();
    setFileOpener({});
    // No answer left over: a kept JPEG asks for no resolution.
    QCOMPARE(f.prompts.pendingAnswers(), 0);
    // The question follows the file dialog, second of the prompts shown, and names the file with
    // the suffix the action added.
    const ScriptedPrompts::Shown asked = f.prompts.shown().at(1);
    QCOMPARE(asked.kind, QStringLiteral("question"));
    QCOMPARE(asked.text, QStringLiteral("文件“%1”已经存在，要替换它吗？").arg(file));
    QVERIFY(f.prompts.messages().isEmpty());
    // Replaced files change; kept ones keep their bytes.
    QCOMPARE(contentOf(path) == "旧的文件", !replace);
    // The file and nothing beside it.
    QCOMPARE(QDir(f.folder.path()).entryList(QDir::Files), QStringList{file});
}

void TestReportPreview::longJpegExportCancels()
{
    TempProgramFolder folder;
    ScriptedPrompts prompts;
    // 200 pages, cancelled while page index 3 is painted.
    CancellingPages pages(200, 3);
    ReportPreviewWindow window(QStringLiteral("单"), pages, pages.pageLayout(0), [](const QPageLayout &) {});
    showActive(window);
    // A picture of an earlier export stays as it was.
    const QString earlier = folder.file(QStringLiteral("单_2.jpg"));
    // The name the export gives page 2; the replace question is answered yes before the
    // resolution.
    writeFile(earlier, "早先的图片");
    prompts.answerText(folder.file(QStringLiteral("单")));
    prompts.answerYes();
    prompts.answerText(QStringLiteral("36"));
    // Called directly, outside any action.
    window.exportJpeg();

    // Three pages were done when cancel was pressed.
    QCOMPARE(pages.progressText, QStringLiteral("正在导出，已完成 3 / 200 页……"));
    // The button takes effect after the page it was pressed on.
    QCOMPARE(pages.highest, 3);
    QCOMPARE(prompts.messages(), QStringList{QStringLiteral("导出已取消，已写出的图片都已删除。")});
    // Only the earlier file is left, with its old bytes, though its page came before the cancel:
    // no picture the export wrote stays.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("单_2.jpg")});
    QCOMPARE(contentOf(earlier), QByteArray("早先的图片"));
    // The progress window went with the work.
    QVERIFY(window.isVisible());
    for (QWidget *widget : QApplication::topLevelWidgets())
        QVERIFY(!(widget->objectName() == QLatin1String("ReportProgress") && widget->isVisible()));
}

void TestReportPreview::longFindCancels()
{
    ScriptedPrompts prompts;
    // Find reads pageText, so cancelAt fires while the search reads page index 3.
    CancellingPages pages(200, 3);
    ReportPreviewWindow window(QStringLiteral("单"), pages, pages.pageLayout(0), [](const QPageLayout &) {});
    showActive(window);
    window.showFindBar();
    window.findText()->setText(QStringLiteral("没有的文字"));
    window.findNext();

    // The progress text names the work: finding, not exporting.
    QCOMPARE(pages.progressText, QStringLiteral("正在查找，已完成 3 / 200 页……"));
    // The button takes effect after the page it was pressed on.
    QCOMPARE(pages.highest, 3);
    // A cancelled search says nothing, stays on page 1 and marks nothing.
    QVERIFY(prompts.messages().isEmpty());
    QCOMPARE(window.pageBox()->text(), QStringLiteral("1 / 200"));
    QCOMPARE(window.pageView()->markedPage(), -1);
    QVERIFY(window.isVisible());
    for (QWidget *widget : QApplication::topLevelWidgets())
        QVERIFY(!(widget->objectName() == QLatin1String("ReportProgress") && widget->isVisible()));
}

void TestReportPreview::failedWritesKeepTheOldFile_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("full"); // else read-only
    QTest::addColumn<QString>("message"); // %1: the file
    const QString unwritable = QStringLiteral("文件“%1”无法写入！");
    const QString notCreated = QStringLiteral("无法创建文件\"%1\"。");
    const QString notWritten = QStringLiteral("写入文件\"%1\"失败。");
    // Each output on a full disk and in a read-only folder; the Excel exports give their own
    // messages, which differ between the two cases.
    for (const bool full : {true, false}) {
        const char *where = full ? "on a full disk" : "in a read-only folder";
        QTest::addRow("PDF save %s", where) << "actSave" << "对账单.pdf" << full << unwritable;
        QTest::addRow("loaded PDF save %s", where) << "loaded" << "对账单.pdf" << full << unwritable;
        QTest::addRow("Excel export %s", where) << "actExportExcel" << "对账单.xls" << full
                                                << (full ? notWritten : notCreated);
        QTest::addRow("JPEG export %s", where) << "actExportJpeg" << "对账单.jpg" << full << unwritable;
        QTest::addRow("grid export %s", where) << "grid" << "客户.xls" << full << (full ? notWritten : notCreated);
    }
}

void TestReportPreview::failedWritesKeepTheOldFile()
{
    QFETCH(QString, output);
    QFETCH(QString, file);
    QFETCH(bool, full);
    QFETCH(QString, message);
    SmallMount disk;
    // Without a small disk to fill or lock, the row is skipped with the reason given.
    if (!disk.mounted())
        QSKIP(qPrintable(QStringLiteral("no full disk or read-only folder to write to: ") + disk.reason()));
    const QString path = disk.file(file);
    const QByteArray old = "上次导出的文件，" + QByteArray(20000, 'o');
    // Written before the disk is filled or locked, so there is an old file to keep.
    writeFile(path, old);

    // Made before the disk fails, so a "loaded" statement saves and loads while there is still
    // room.
    WrittenFile written(output);
    QVERIFY(full ? disk.fill() : disk.makeReadOnly());
    ScriptedPrompts &prompts = written.prompts();
    written.writeTo(path, true);

    QCOMPARE(prompts.pendingAnswers(), 0);
    // One message naming the path in native separators.
    QCOMPARE(prompts.messages(), QStringList{message.arg(QDir::toNativeSeparators(path))});
    QCOMPARE(contentOf(path), old);
    // Nothing half-written is left beside it.
    QStringList left = QDir(disk.path()).entryList(QDir::Files);
    // "filling" is left out of the listing, so only what the write could have left is compared.
    left.removeOne(QStringLiteral("filling"));
    QCOMPARE(left, QStringList{file});
}

void TestReportPreview::savesFollowLinks_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("chain");
    const QList<QPair<QString, QString>> outputs = {{"actSave", "对账单.pdf"},
                                                    {"loaded", "对账单.pdf"},
                                                    {"actExportExcel", "对账单.xls"},
                                                    {"actExportJpeg", "对账单.jpg"},
                                                    {"grid", "客户.xls"}};
    // Five outputs, each with three kinds of link chain: 15 rows.
    for (const auto &[output, file] : outputs)
        for (const char *chain : {"two links", "ending nowhere", "in a circle"})
            QTest::addRow("%s, %s", qPrintable(output), chain) << output << file << QString::fromLatin1(chain);
}

void TestReportPreview::savesFollowLinks()
{
    QFETCH(QString, output);
    QFETCH(QString, file);
    QFETCH(QString, chain);
    WrittenFile written(output);
    QTemporaryDir dir;
    const QDir folder(dir.path());
    QVERIFY(folder.mkdir(QStringLiteral("真的")) && folder.mkdir(QStringLiteral("链接")));
    // The name chosen links, relatively, to a link in another folder, which
    // links to the real file by its full path.
    const QString chosen = folder.filePath(file);
    // middle lies in 链接 and real in 真的; chosen links to middle by a relative path.
    const QString middle = folder.filePath(QStringLiteral("链接/") + file);
    const QString real = folder.filePath(QStringLiteral("真的/") + file);
    const QByteArray old = "上次导出的文件，" + QByteArray(2000, 'o');
    QString middleTarget = real;
    // "two links": middle points to the real file by its full path, holding old bytes; "ending
    // nowhere": to a missing file in 真的 with the same suffix; "in a circle": to "../" and the
    // file's name, which is chosen itself.
    if (chain == QLatin1String("two links"))
        writeFile(real, old);
    else if (chain == QLatin1String("ending nowhere"))
        middleTarget = folder.filePath(QStringLiteral("真的/没有了.") + QFileInfo(file).suffix());
    else
        middleTarget = QStringLiteral("../") + file;
    QVERIFY(QFile::link(QStringLiteral("链接/") + file, chosen));
    QVERIFY(QFile::link(middleTarget, middle));

    // The replace question is asked only when the chain ends at a file, so yes is queued only
    // then.
    written.writeTo(chosen, chain == QLatin1String("two links"));

    QCOMPARE(written.prompts().pendingAnswers(), 0);
    // The grid export reports success with a message; the preview's writes show none.
    const QStringList grid = output == QLatin1String("grid") ? QStringList{QStringLiteral("数据导出完毕！")} : QStringList();
    if (chain == QLatin1String("two links")) {
        QCOMPARE(written.prompts().messages(), grid);
        // The real file at the end of the chain is written whole.
        QVERIFY(isWholeFile(contentOf(real), file));
    } else {
        // A dangling chain names the chosen link and the missing target, its folder made
        // canonical; a circle names the chosen link alone.
        const QString refusal = chain == QLatin1String("ending nowhere")
                                    ? QStringLiteral("文件“%1”是链接，它最终指向的文件“%2”不存在，无法写入！")
                                          .arg(QDir::toNativeSeparators(chosen),
                                               QDir::toNativeSeparators(QFileInfo(QFileInfo(middleTarget).path()).canonicalFilePath()
                                                                        + QLatin1Char('/') + QFileInfo(middleTarget).fileName()))
                                    : QStringLiteral("文件“%1”是链接，它的链接绕成了一圈，没有指向任何文件，无法写入！")
                                          .arg(QDir::toNativeSeparators(chosen));
        QCOMPARE(written.prompts().messages(), QStringList{refusal});
    }
    // Both links stay links to where they led, and nothing else is written.
    QCOMPARE(QFile::symLinkTarget(chosen), middle);
    // The middle link's target resolved from its own folder, so a relative "../file" compares as
    // the chosen path.
    QCOMPARE(QFile::symLinkTarget(middle), QDir::cleanPath(QDir(folder.filePath(QStringLiteral("链接"))).absoluteFilePath(middleTarget)));
    // Only the link stays in 链接, and 真的 holds the file only when the chain reached it.
    QCOMPARE(QDir(folder.filePath(QStringLiteral("链接"))).entryList(QDir::Files | QDir::System), QStringList{file});
    QCOMPARE(QDir(folder.filePath(QStringLiteral("真的"))).entryList(QDir::Files),
             chain == QLatin1String("two links") ? QStringList{file} : QStringList());
    // The chosen name stays the only file in the top folder.
    QCOMPARE(folder.entryList(QDir::Files | QDir::System), QStringList{file});
}

void TestReportPreview::folderTakingNoNewFile_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("full");
    QTest::addColumn<QString>("message"); // %1: the file, when the overwrite fails
    const QString unwritable = QStringLiteral("文件“%1”无法写入！");
    const QString notWritten = QStringLiteral("写入文件\"%1\"失败。");
    // Each preview output with room and on a full disk; the grid export only with room.
    for (const bool full : {false, true}) {
        const char *where = full ? "on a full disk" : "with room";
        // A full disk fails only a file that grows by more than the page its old content holds.
        QTest::addRow("PDF save %s", where) << "actSave" << "对账单.pdf" << 5 << full << unwritable;
        QTest::addRow("loaded PDF save %s", where) << "loaded" << "对账单.pdf" << 5 << full << unwritable;
        QTest::addRow("Excel export %s", where) << "actExportExcel" << "对账单.xls" << 60 << full << notWritten;
        QTest::addRow("JPEG export %s", where) << "actExportJpeg" << "对账单.jpg" << 5 << full << unwritable;
    }
    QTest::addRow("grid export with room") << "grid" << "客户.xls" << 0 << false << notWritten;
}

void TestReportPreview::folderTakingNoNewFile()
{
    QFETCH(QString, output);
    QFETCH(QString, file);
    QFETCH(int, lines);
    QFETCH(bool, full);
    QFETCH(QString, message);
    // The small disk is mounted only for the full rows; otherwise a temporary folder with room is
    // used.
    std::unique_ptr<SmallMount> disk;
    QTemporaryDir roomy;
    QString folder = roomy.path();
    if (full) {
        disk = std::make_unique<SmallMount>();
        if (!disk->mounted())
            QSKIP(qPrintable(QStringLiteral("no full disk to write to: ") + disk->reason()));
        folder = disk->path();
    }
    const QString path = QDir(folder).filePath(file);
    const QByteArray old = "上次导出的文件";
    writeFile(path, old);
    // Made before the disk is filled.
    WrittenFile written(output, lines);
    if (disk)
        QVERIFY(disk->fill());
    // The listing before the write, to check that no file is added or taken away.
    QStringList before = QDir(folder).entryList(QDir::Files);
    {
        // The rule holds only while noNewFiles lives; it must report that the folder takes no new
        // file before the write.
        FolderWithoutNewFiles noNewFiles(folder, path);
        QVERIFY(noNewFiles.takesNoNewFile());
        written.writeTo(path, true);
    }

    QCOMPARE(written.prompts().pendingAnswers(), 0);
    if (full) {
        // On a full disk the write fails with its message and the old bytes stay.
        QCOMPARE(written.prompts().messages(), QStringList{message.arg(QDir::toNativeSeparators(path))});
        QCOMPARE(contentOf(path), old);
    } else {
        const QStringList grid = output == QLatin1String("grid") ? QStringList{QStringLiteral("数据导出完毕！")} : QStringList();
        QCOMPARE(written.prompts().messages(), grid);
        // With room the file is written whole under its own name, no file made beside it.
        QVERIFY(isWholeFile(contentOf(path), file));
    }
    QCOMPARE(QDir(folder).entryList(QDir::Files), before);
}

void TestReportPreview::failedOverwriteInPlaceKeepsTheOldBytes()
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("对账单.pdf"));
    const QByteArray old = "上次导出的文件，" + QByteArray(3000, 'o');
    writeFile(path, old);
    // 200,009 bytes: the 9-byte header and 200,000 more.
    const QByteArray made = "%PDF-1.4\n" + QByteArray(200000, 'n');
    FolderWithoutNewFiles noNewFiles(dir.path(), path);
    QVERIFY(noNewFiles.takesNoNewFile());
    // open, write, finish and replace run in that order; finish must succeed before replace is
    // tried.
    ReplacingFile file(path);
    QVERIFY(file.open());
    QCOMPARE(file.device().write(made), made.size());
    QVERIFY(file.finish());
    {
        // The file may take only part of the new content: the overwrite
        // fails halfway, after its first bytes have changed.
        const FileSizeLimit limit(50000);
        // Held only around replace(), which must then fail: the limit of 50,000 is under the
        // 200,009 bytes to write.
        QVERIFY(!file.replace());
    }
    // The old bytes are back whole, and no other file is left.
    QCOMPARE(contentOf(path), old);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("对账单.pdf")});
}

void TestReportPreview::longLoadShowsProgressAndCancels()
{
    StatementFixture f(5);
    showActive(*f.window);
    // A header and then gigabytes of nothing: read through, it takes seconds.
    const QString path = f.folder.file(QStringLiteral("大.pdf"));
    // Grown to 4 GiB (4 << 30 = 4,294,967,296 bytes) after the header.
    writeFile(path, "%PDF-1.4\n");
    QVERIFY(QFile::resize(path, qint64(4) << 30));
    const ReportPages *before = &f.window->pages();
    const QString title = f.window->windowTitle();

    // Ticks while the load runs, and presses "取消" once the progress window shows.
    int ticks = 0;
    // -1 until the progress window is seen, then the tick count at that moment.
    int ticksWhenShown = -1;
    QString shownText;
    QTimer ticker;
    ticker.setInterval(10);
    // Ticks every 10 ms, but only while the event loop runs during the load; the first tick that
    // finds the progress window reads its label and presses cancel, later ones only count.
    connect(&ticker, &QTimer::timeout, this, [&] {
        ++ticks;
        QWidget *progress = shownProgressWindow();
        if (ticksWhenShown >= 0 || !progress)
            return;
        ticksWhenShown = ticks;
        shownText = progress->findChild<QLabel *>()->text();
        QTest::mouseClick(progress->findChild<QPushButton *>(QStringLiteral("cancel")), Qt::LeftButton);
    });
    ticker.start();
    f.triggerWithFile("actLoad", path);
    ticker.stop();

    QCOMPARE(shownText, QStringLiteral("正在打开“大.pdf”……"));
    // More than one tick before the window showed: the event loop kept running while the load went
    // on.
    QVERIFY2(ticksWhenShown > 1, qPrintable(QString::number(ticksWhenShown)));
    QVERIFY(f.prompts.messages().isEmpty());
    // A cancelled load changes nothing and says nothing.
    QVERIFY(!f.window->showsLoadedFile());
    QCOMPARE(&f.window->pages(), before);
    QCOMPARE(f.window->windowTitle(), title);
    QCOMPARE(f.window->pageBox()->text(), QStringLiteral("1 / 1"));
    // The progress window is gone after the cancel.
    QVERIFY(!shownProgressWindow());

    // The window opens a good file at once afterwards.
    const QString good = f.folder.file(QStringLiteral("好的.pdf"));
    // Saved from the prepared statement and loaded at once; the title is the file's base name.
    f.triggerWithFile("actSave", good);
    f.triggerWithFile("actLoad", good);
    QVERIFY(f.prompts.messages().isEmpty());
    QVERIFY(f.window->showsLoadedFile());
    QCOMPARE(f.window->windowTitle(), QStringLiteral("好的"));
}

// QTEST_MAIN makes the application and runs the slots; the moc file is included because
// TestReportPreview is declared in this .cpp.
QTEST_MAIN(TestReportPreview)
#include "tst_reportpreview.moc"
