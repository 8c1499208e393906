/*
 * Lays a filled report template out as Qt rich-text documents at 96 layout pixels per inch, places
 * them on pages, and then paints, prints or lists the text of those pages. The constructor runs a
 * Builder, which picks between whole-template, roll and sheet layouts, and can rerun it on a wider
 * page when content overflows; the page is then shrunk back by m_scale. Each page is a list of
 * items: a slice of one document or one text row. When the detail band is a plain one-row table,
 * its shape is measured once and each detail row is laid out directly with QTextLayout instead of
 * as its own document. paintPage, pageText and paint all map layout pixels to output units the
 * same way.
 */
#include "platform/PreparedReport.h"

#include "platform/ReportFiles.h"
#include "platform/ReportTemplate.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QSemaphore>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextObjectInterface>
#include <QTextTable>
#include <QThread>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

// Layout happens at 96 dots per inch whatever the screen, so that CSS
// pixels and points come out the same size on every machine and printer.
QPaintDevice *layoutDevice()
{
    // 3780 dots per metre is about 96.01 dots per inch, which matches LayoutDpi.
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        image.setDotsPerMeterX(3780);
        image.setDotsPerMeterY(3780);
        return image;
    }();
    return &device;
}

// The font scripts/setup.sh installs, so slips look alike on every machine.
QFont defaultReportFont()
{
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPointSizeF(9);
    return font;
}

// Threads that lay out independent pages side by side. They live as long as
// the program: the fonts a layout holds belong to the thread that made it,
// and the pages are painted long after.
class LayoutHelpers {
public:
    static const std::vector<QObject *> &contexts()
    {
        static LayoutHelpers instance;
        return instance.m_contexts;
    }

private:
    LayoutHelpers()
    {
        // Uses one thread fewer than the ideal count, kept between 1 and 4; for example, 8 cores
        // give 4 helpers and 2 cores give 1.
        const int count = std::clamp(QThread::idealThreadCount() - 1, 1, 4);
        for (int i = 0; i < count; ++i) {
            auto *thread = new QThread;
            thread->setObjectName(QStringLiteral("ReportLayout%1").arg(i + 1));
            auto *context = new QObject;
            context->moveToThread(thread);
            // Deleting the context through deleteLater lets it be destroyed on its own thread once
            // that thread's loop ends.
            QObject::connect(thread, &QThread::finished, context, &QObject::deleteLater);
            thread->start();
            m_contexts.push_back(context);
        }
        // Called when QCoreApplication is torn down, so the helper threads are joined while Qt is
        // still there.
        qAddPostRoutine(&LayoutHelpers::stop);
    }
    static void stop()
    {
        // Guards against a second call, which would otherwise quit and wait on threads already
        // stopped.
        static bool stopped = false;
        if (stopped)
            return;
        stopped = true;
        for (QObject *context : contexts()) {
            QThread *thread = context->thread();
            thread->quit();
            thread->wait();
        }
    }

    std::vector<QObject *> m_contexts;
};

// Pictures at the same size where a document is laid out and where it is
// painted. Qt's own handler gives a picture its natural height when the
// layout runs off the user-interface thread, yet paints it at the size the
// template asks for, over the text around it or below an empty band.
class PictureHandler final : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    // Lives and moves with its document.
    static void install(QTextDocument &document)
    {
        // The handler replaces Qt's image handler for this document only; because the document is
        // its parent, it is destroyed with it.
        document.documentLayout()->registerHandler(QTextFormat::ImageObject, new PictureHandler(&document));
    }

    // A picture pixel is a layout pixel; a width or height alone keeps the proportions.
    QSizeF intrinsicSize(QTextDocument *document, int, const QTextFormat &format) override
    {
        const QTextImageFormat picture = format.toImageFormat();
        const QSizeF natural = image(document, picture).size();
        // A picture that cannot be found or decoded takes no room.
        if (natural.isEmpty())
            return {};
        const bool hasWidth = picture.hasProperty(QTextFormat::ImageWidth);
        const bool hasHeight = picture.hasProperty(QTextFormat::ImageHeight);
        if (hasWidth && hasHeight)
            return {picture.width(), picture.height()};
        // For example, a 200×100 picture given width 50 takes 50×25.
        if (hasWidth)
            return {picture.width(), picture.width() * natural.height() / natural.width()};
        if (hasHeight)
            return {picture.height() * natural.width() / natural.height(), picture.height()};
        return natural;
    }

    void drawObject(QPainter *painter, const QRectF &rect, QTextDocument *document, int,
                    const QTextFormat &format) override
    {
        const QImage picture = image(document, format.toImageFormat());
        if (!picture.isNull())
            painter->drawImage(rect, picture);
    }

private:
    explicit PictureHandler(QObject *document) : QObject(document) {}

    static QImage image(QTextDocument *document, const QTextImageFormat &format)
    {
        // Pictures are looked up under the format's name, so the names given to addResource must
        // match the src values in the HTML.
        const QVariant resource = document->resource(QTextDocument::ImageResource, QUrl(format.name()));
        if (resource.typeId() == QMetaType::QImage)
            return resource.value<QImage>();
        // Raw bytes are decoded on every call, both for sizing and for drawing.
        if (resource.typeId() == QMetaType::QByteArray)
            return QImage::fromData(resource.toByteArray());
        return {};
    }
};

constexpr double LayoutDpi = 96.0;
// A layout on a wider page can need more width again (columns in % of it).
constexpr int MaxLayoutPasses = 3;
// 0.75 points per layout pixel.
constexpr double PointsPerPx = 72.0 / LayoutDpi;

// Lays the text out in lines of the cell's width from top; where its last line ends.
double layOutCell(QTextLayout &layout, double width, double top = 0)
{
    // Starting at top lets a caller push every line down together, while the return value stays
    // the bottom of the last line measured from the layout's origin.
    double height = top;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    return height;
}

// A cell that fits its text goes no smaller than this (about 1.6 mm digits),
// in steps that keep the fonts made few.
constexpr double SmallestFitPointSize = 4.5;
// For example, a 9 pt cell that fits its text gets 18 smaller fonts, from 4.5 pt up to 8.75 pt.
constexpr double FitPointStep = 0.25;
// and no narrower than this share of its own width.
constexpr double SmallestFitNarrowing = 0.85;

} // namespace

// Places the bands of the filled template on pages.
class PreparedReport::Builder {
public:
    // shrink: paper per layout pixel; the pages are laid out that much wider and longer.
    Builder(PreparedReport &report, const ReportTemplate &reportTemplate, const ReportData &data,
            const ReportPaper &paper, const std::function<void(int)> &progress, double shrink)
        : r(report), t(reportTemplate), d(data), m_progress(progress), m_paper(paper),
          m_sheetPx(paper.sheetHeightPx() / shrink), m_widthPx(paper.printableWidthPx() / shrink)
    {
    }

    void build()
    {
        // This must be set before any addDocument, which lays documents out at r.m_widthPx.
        r.m_widthPx = m_widthPx;
        if (!t.hasBands())
            buildWhole();
        else if (m_paper.isRoll())
            buildRoll();
        else
            buildSheets();
    }

private:
    // Progress counts the pages made so far.
    void pageDone()
    {
        if (m_progress)
            m_progress(int(r.m_pages.size()));
    }

    int band(ReportBand kind, const QVariantMap &fields, const ReportPageFields *page = nullptr)
    {
        // A missing band gives -1; documentHeight treats -1 as zero height, and place skips it.
        if (!t.hasBand(kind))
            return -1;
        const ReportTemplate::Page rendered = t.renderBand(kind, fields, page);
        return r.addDocument(rendered.html, rendered.images);
    }

    // The page and header-row bands read the header row's dataset.
    bool reads(ReportBand kind) const { return t.bandReads(kind, d); }

    // Templates without bands: each header row one document, cut into sheets on A4.
    void buildWhole()
    {
        const auto addWhole = [this](const ReportMasterRow *header) {
            const ReportTemplate::Page rendered = t.renderWhole(d, header);
            // On a roll, one page holds the whole document uncut, and the report's height becomes
            // that of its tallest page.
            if (m_paper.isRoll()) {
                const int document = r.addDocument(rendered.html, rendered.images);
                const double height = r.documentHeight(document);
                r.m_pages.push_back({{{0, height, document, 0, -1}}});
                r.m_heightPx = std::max(r.m_heightPx, std::ceil(height));
                pageDone();
                return;
            }
            const double sheet = m_sheetPx;
            // Paginating the document at the sheet height lets its own layout break between lines
            // rather than through them.
            const int document = r.addDocument(rendered.html, rendered.images, sheet);
            // The tolerance keeps rounding from adding an empty sheet: a height of 2000.0000001
            // over 1000-pixel sheets gives 2 sheets, not 3.
            const int sheets = int(std::ceil(r.documentHeight(document) / sheet - 1e-6));
            // An empty document still gets one sheet.
            for (int i = 0; i < std::max(1, sheets); ++i) {
                r.m_pages.push_back({{{0, sheet, document, i * sheet, -1}}});
                pageDone();
            }
            r.m_heightPx = sheet;
        };
        // With no header rows, the template is still rendered once without one.
        if (d.rows.isEmpty())
            addWhole(nullptr);
        for (const ReportMasterRow &header : d.rows)
            addWhole(&header);
    }

    // The detail rows of one header row, each as a document or a text row.
    struct Placed {
        // Index of the band's document, or -1 when the row is a text row.
        int document;
        // Index into r.m_rows, or -1 when the row is a document.
        int row;
        double height;
    };
    Placed detailBand(const QVariantMap &fields)
    {
        // Text rows store their cell texts, their height and the positions of their lines, which
        // pageText uses later.
        if (m_textRows) {
            TextRow row{t.detailCellTexts(fields), 0, {}};
            row.height = r.textRowHeight(row.texts, &row.lines);
            r.m_rows.push_back(std::move(row));
            return {-1, int(r.m_rows.size()) - 1, r.m_rows.back().height};
        }
        const int document = band(ReportBand::Detail, fields);
        return {document, -1, r.documentHeight(document)};
    }

    void chooseDetailShape()
    {
        // It has to be reset first, because a rebuild by the constructor runs the choice again on
        // fresh state.
        m_textRows = false;
        if (!t.detailIsTextRow() || !t.hasBand(ReportBand::Detail))
            return;
        QVariantMap sample;
        // The sample is the first detail row of any header row; it is an empty map when none has
        // details.
        for (const ReportMasterRow &header : d.rows)
            if (!header.details.isEmpty()) {
                sample = header.details.first();
                break;
            }
        const ReportTemplate::Page rendered = t.renderBand(ReportBand::Detail, sample);
        const int reference = r.addDocument(rendered.html, rendered.images);
        // takeRowShape also stores the row shape used by textRowHeight and paintTextRow whenever
        // it returns true.
        m_textRows = r.takeRowShape(*r.m_documents[std::size_t(reference)], t);
        // The reference document was the last one added, so popping it leaves every other index
        // unchanged.
        r.m_documents.pop_back();
        if (!m_textRows && t.detailShrinksAnyCell())
            throw ReportTemplateError(
                QStringLiteral("data-fit 只能用在按一行文字排版的 detail 表格上（表格无边框，单元格无底色）"));
    }

    // Roll paper: one page per header row, never cut, so its bands one under
    // the other make one document. The pages are independent and laid out
    // side by side; their order stays that of the header rows.
    void buildRoll()
    {
        // With no header rows there is still one page, made of the page bands alone.
        const int rows = std::max(1, int(d.rows.size()));
        std::vector<ReportTemplate::Page> wholes(static_cast<std::size_t>(rows));
        for (int i = 0; i < rows; ++i) {
            const ReportMasterRow *header = d.rows.isEmpty() ? nullptr : &d.rows.at(i);
            const QVariantMap fields = header ? header->fields : QVariantMap();
            const ReportPageFields pageFields{i + 1, rows, 1, 1};
            ReportTemplate::Page &whole = wholes[std::size_t(i)];
            QString bodies;
            // Each band adds only its body, so all bands of one header row end up inside the
            // single page wrapper that wholePage builds.
            const auto addBand = [&](ReportBand kind, const QVariantMap &row, const ReportPageFields *pf) {
                if (!t.hasBand(kind) || !reads(kind))
                    return;
                const ReportTemplate::Page rendered = t.renderBandBody(kind, row, pf);
                bodies += rendered.html;
                whole.images.insert(rendered.images);
            };
            addBand(ReportBand::PageHeader, fields, &pageFields);
            if (header) {
                addBand(ReportBand::Master, fields, nullptr);
                for (const QVariantMap &detail : header->details)
                    addBand(ReportBand::Detail, detail, nullptr);
                addBand(ReportBand::MasterFooter, fields, nullptr);
            }
            addBand(ReportBand::PageFooter, fields, &pageFields);
            whole.html = t.wholePage(bodies);
        }

        // Each slot is filled by exactly one helper, because the atomic counter hands out every
        // index once, so no two threads write the same element.
        std::vector<std::unique_ptr<QTextDocument>> documents(static_cast<std::size_t>(rows));
        std::atomic<int> next{0};
        QSemaphore done;
        QSemaphore helpersOut; // the helpers read this frame until they leave
        QThread *builder = QThread::currentThread();
        const double width = r.m_widthPx;
        const auto work = [&] {
            for (int i = next++; i < rows; i = next++) {
                const ReportTemplate::Page &whole = wholes[std::size_t(i)];
                auto document = makeDocument(whole.html, whole.images, width);
                // Calling size() forces the layout, and moveToThread then hands the finished
                // document to the building thread before it is published.
                document->size(); // the layout happens here, on this thread
                document->moveToThread(builder);
                documents[std::size_t(i)] = std::move(document);
                // Each finished document releases once; the loop below takes rows releases,
                // reporting progress as documents finish in any order.
                done.release();
            }
            // Every helper releases exactly once on leaving the loop, after its last write, so
            // waiting for all of them keeps these locals alive as long as any helper uses them.
            helpersOut.release();
        };
        const std::vector<QObject *> &helpers = LayoutHelpers::contexts();
        for (QObject *helper : helpers)
            QMetaObject::invokeMethod(helper, work);
        for (int i = 0; i < rows; ++i) {
            done.acquire();
            if (m_progress)
                m_progress(i + 1);
        }
        helpersOut.acquire(int(helpers.size()));
        // Pages are appended in header-row order, not in the order the helpers finished.
        for (auto &document : documents) {
            r.m_documents.push_back(std::move(document));
            const int index = int(r.m_documents.size()) - 1;
            const double height = r.documentHeight(index);
            r.m_pages.push_back({{{0, height, index, 0, -1}}});
            r.m_heightPx = std::max(r.m_heightPx, std::ceil(height));
        }
        pageDone();
    }

    // The height of a page band with the widest page numbers this report can have.
    double pageBandHeight(ReportBand kind, const QVariantMap &fields, int widestNumber)
    {
        if (!t.hasBand(kind) || !reads(kind))
            return 0;
        // All four page numbers are set to the widest value, so the band is measured at its
        // tallest and the body area it leaves is never too big.
        const ReportPageFields widest{widestNumber, widestNumber, widestNumber, widestNumber};
        const QString html = t.renderBand(kind, fields, &widest).html;
        // Header rows whose page band renders to the same HTML share one measurement.
        const auto cached = m_measured.constFind(html);
        if (cached != m_measured.cend())
            return *cached;
        // The document is only measured, then popped; it was the last one added, so the popped
        // index is this one.
        const int document = r.addDocument(html, {});
        const double height = r.documentHeight(document);
        r.m_documents.pop_back();
        m_measured.insert(html, height);
        return height;
    }

    // A4: the header rows one after the other, each from a new sheet, with
    // the page bands on every sheet.
    void buildSheets()
    {
        chooseDetailShape();
        const double sheet = m_sheetPx;
        qsizetype detailCount = 0;
        for (const ReportMasterRow &header : d.rows)
            detailCount += header.details.size();
        // No report has more sheets than bands.
        const int widestNumber = int(std::pow(10, QString::number(detailCount + 2 * d.rows.size() + 1).size())) - 1;

        std::vector<int> rowOfPage;
        std::vector<double> headerHeights;
        const int rows = std::max(1, int(d.rows.size()));
        for (int i = 0; i < rows; ++i) {
            const ReportMasterRow *header = d.rows.isEmpty() ? nullptr : &d.rows.at(i);
            const QVariantMap fields = header ? header->fields : QVariantMap();
            const double top = pageBandHeight(ReportBand::PageHeader, fields, widestNumber);
            const double bottom = sheet - pageBandHeight(ReportBand::PageFooter, fields, widestNumber);
            // The room is at least one pixel, so the slicing loop below always moves forward even
            // if the page bands fill the sheet.
            const double room = std::max(bottom - top, 1.0);
            double y = top;
            bool pageHasBody = false;
            // Progress for a page is reported when the next one starts; the last one is reported
            // after the loop. Each page records the header row it belongs to.
            const auto newPage = [&] {
                if (!r.m_pages.empty())
                    pageDone();
                r.m_pages.push_back({});
                rowOfPage.push_back(i);
                y = top;
                pageHasBody = false;
            };
            const auto place = [&](int document, int row, double height) {
                if (document < 0 && row < 0)
                    return;
                // A band that does not fit starts a new page, unless the page has no body yet, so
                // an empty page is never left behind.
                if (pageHasBody && y + height > bottom + 1e-6)
                    newPage();
                // Text rows are always placed whole, even when taller than the room left.
                if (height <= room + 1e-6 || document < 0) {
                    r.m_pages.back().items.push_back({y, height, document, 0, row});
                    y += height;
                    pageHasBody = true;
                    return;
                }
                // A band taller than a sheet continues on the next ones.
                QTextDocument &text = *r.m_documents[std::size_t(document)];
                // Paginating at the room height makes the document break between lines at each
                // slice, so the height read next counts those page breaks.
                text.setPageSize(QSizeF(r.m_widthPx, room));
                const double total = r.documentHeight(document);
                // For example, a total of 2500 in a room of 1000 gives slices at 0, 1000 and 2000,
                // with heights 1000, 1000 and 500.
                for (double sliceTop = 0; sliceTop < total - 1e-6; sliceTop += room) {
                    // Each slice after the first goes on a new page; so does the first one if the
                    // page already holds a body.
                    if (pageHasBody)
                        newPage();
                    const double height = std::min(room, total - sliceTop);
                    r.m_pages.back().items.push_back({y, height, document, sliceTop, -1});
                    y += height;
                    pageHasBody = true;
                }
            };
            newPage();
            if (header) {
                // Bands whose dataset differs from the header row's are left out of the body.
                if (reads(ReportBand::Master) && t.hasBand(ReportBand::Master)) {
                    const int document = band(ReportBand::Master, fields);
                    place(document, -1, r.documentHeight(document));
                }
                if (reads(ReportBand::Detail) && t.hasBand(ReportBand::Detail))
                    for (const QVariantMap &detail : header->details) {
                        const Placed placed = detailBand(detail);
                        place(placed.document, placed.row, placed.height);
                    }
                if (reads(ReportBand::MasterFooter) && t.hasBand(ReportBand::MasterFooter)) {
                    const int document = band(ReportBand::MasterFooter, fields);
                    place(document, -1, r.documentHeight(document));
                }
            }
        }

        // Now that the pages are counted, their page bands.
        const int pages = int(r.m_pages.size());
        // Identical page bands without pictures share one document; bands with pictures always get
        // a document of their own.
        QHash<QString, int> sameBand;
        const auto pageBand = [&](ReportBand kind, const QVariantMap &fields, const ReportPageFields &pageFields) {
            if (!t.hasBand(kind) || !reads(kind))
                return -1;
            ReportTemplate::Page rendered = t.renderBand(kind, fields, &pageFields);
            if (rendered.images.isEmpty()) {
                const auto known = sameBand.constFind(rendered.html);
                if (known != sameBand.cend())
                    return *known;
            }
            const int document = r.addDocument(rendered.html, rendered.images);
            if (rendered.images.isEmpty())
                sameBand.insert(rendered.html, document);
            return document;
        };
        for (int p = 0; p < pages; ++p) {
            const int row = rowOfPage[std::size_t(p)];
            // rowOfPage is filled in order, so a row's pages are contiguous; for example,
            // [0,0,1,1,1] at p = 3 gives first page 2 and 3 pages, so the page fields are {4, 5,
            // 2, 3}.
            const int firstOfRow = int(std::find(rowOfPage.begin(), rowOfPage.end(), row) - rowOfPage.begin());
            const int rowPages = int(std::count(rowOfPage.begin(), rowOfPage.end(), row));
            const QVariantMap fields = d.rows.isEmpty() ? QVariantMap() : d.rows.at(row).fields;
            const ReportPageFields pageFields{p + 1, pages, p - firstOfRow + 1, rowPages};
            std::vector<Item> &items = r.m_pages[std::size_t(p)].items;
            const int header = pageBand(ReportBand::PageHeader, fields, pageFields);
            // The header goes first in the item list, at y = 0, since bodies were placed starting
            // below its widest measured height.
            if (header >= 0)
                items.insert(items.begin(),
                             Item{0, r.documentHeight(header), header, 0, -1, ReportTextBox::Band::PageHeader});
            const int footer = pageBand(ReportBand::PageFooter, fields, pageFields);
            if (footer >= 0) {
                const double height = r.documentHeight(footer);
                // The footer is aligned to the bottom of the sheet.
                items.push_back({sheet - height, height, footer, 0, -1, ReportTextBox::Band::PageFooter});
            }
        }
        pageDone();
        r.m_heightPx = sheet;
    }

    PreparedReport &r;
    const ReportTemplate &t;
    const ReportData &d;
    // Only references are kept; the Builder is a temporary used within the constructor, so
    // whatever they refer to outlives it.
    const std::function<void(int)> &m_progress;
    const ReportPaper &m_paper;
    const double m_sheetPx;
    const double m_widthPx;
    bool m_textRows = false;
    // Page-band heights, keyed by rendered HTML.
    QHash<QString, double> m_measured;
};

PreparedReport::PreparedReport(const ReportTemplate &reportTemplate, const ReportData &data,
                               const std::function<void(int)> &progress)
    : PreparedReport(reportTemplate, data, reportTemplate.paper(), progress)
{
}

// Unlike the first constructor, this one takes a paper that can differ from the template's own.
PreparedReport::PreparedReport(const ReportTemplate &reportTemplate, const ReportData &data, const ReportPaper &paper,
                               const std::function<void(int)> &progress)
{
    // Content wider than the paper (fixed widths, text that must not wrap)
    // is laid out on a wider page and the pages shrunk to the paper: a
    // narrower paper never loses the columns on the right nor breaks a
    // number. That page is at least as wide as the template's own paper, so
    // the columns that take what is left keep the room they have there.
    const double paperWidth = paper.printableWidthPx();
    double width = paperWidth;
    for (int pass = 1;; ++pass) {
        // shrink is 1 on the first pass; each later pass lays out wider pages by the same factor.
        Builder(*this, reportTemplate, data, paper, progress, paperWidth / width).build();
        const double needed = widestContent();
        // One pixel of slack absorbs rounding; the third pass is kept even if its content still
        // overflows.
        if (needed <= width + 1 || pass == MaxLayoutPasses)
            break;
        // For example, with 700-pixel paper and content 900 wide, the second pass lays out at 900,
        // and m_scale becomes 700/900, about 0.78.
        width = std::max({needed, width, reportTemplate.paper().printableWidthPx()});
        // Everything the Builder filled is cleared before the next pass, since it only ever
        // appends.
        m_documents.clear();
        m_rows.clear();
        m_pages.clear();
        m_rowShape = {};
        m_heightPx = 0;
    }
    m_scale = paperWidth / width;
    // The page length is the layout height shrunk to the paper, which sets the length of roll
    // pages.
    m_layout = paper.pageLayout(m_heightPx * m_scale);
}

// The right edge of the widest content in layout pixels: the widest document, and the last cell of
// the text-row shape when text rows exist.
double PreparedReport::widestContent() const
{
    double widest = 0;
    for (const auto &document : m_documents)
        widest = std::max(widest, document->size().width());
    // m_rowShape is only consulted when text rows were made, because a shape can be taken for a
    // band that is then never used.
    if (!m_rows.empty())
        for (const CellShape &cell : m_rowShape.cells)
            widest = std::max(widest, cell.x + cell.width);
    return widest;
}

PreparedReport::~PreparedReport() = default;

// The paint device, design metrics and pictures are set before setHtml, so the HTML is laid out
// with 96-dpi metrics and its pictures found. A positive sliceHeight paginates the document at
// that height; otherwise it is one unbroken page as wide as width.
std::unique_ptr<QTextDocument> PreparedReport::makeDocument(const QString &html, const QHash<QString, QImage> &images,
                                                            double width, double sliceHeight)
{
    auto document = std::make_unique<QTextDocument>();
    document->documentLayout()->setPaintDevice(layoutDevice());
    document->setUseDesignMetrics(true);
    document->setDocumentMargin(0);
    document->setDefaultFont(defaultReportFont());
    PictureHandler::install(*document);
    for (auto it = images.cbegin(); it != images.cend(); ++it)
        document->addResource(QTextDocument::ImageResource, QUrl(it.key()), it.value());
    document->setHtml(html);
    if (sliceHeight > 0)
        document->setPageSize(QSizeF(width, sliceHeight));
    else
        document->setTextWidth(width);
    return document;
}

int PreparedReport::addDocument(const QString &html, const QHash<QString, QImage> &images, double sliceHeight)
{
    // The index returned stays valid as long as documents are only ever removed from the end.
    m_documents.push_back(makeDocument(html, images, m_widthPx, sliceHeight));
    return int(m_documents.size()) - 1;
}

double PreparedReport::documentHeight(int document) const
{
    // -1 stands for a missing band and has zero height.
    return document < 0 ? 0 : m_documents[std::size_t(document)]->size().height();
}

// Reads the cells of a detail band of one table row of text as the document
// lays them out; false for any other shape, whose rows stay documents.
bool PreparedReport::takeRowShape(const QTextDocument &reference, const ReportTemplate &reportTemplate)
{
    const QList<QTextFrame *> frames = reference.rootFrame()->childFrames();
    // The band must be exactly one table, with one row and no border.
    if (frames.size() != 1)
        return false;
    auto *table = qobject_cast<QTextTable *>(frames.first());
    if (!table || table->rows() != 1 || table->format().border() > 0)
        return false;
    QAbstractTextDocumentLayout *layout = reference.documentLayout();
    const QRectF tableRect = layout->frameBoundingRect(table);
    RowShape shape;
    // top starts at the table's full height and is lowered to the highest cell top found below.
    shape.top = tableRect.height();
    double lowest = 0;
    for (int column = 0; column < table->columns(); ++column) {
        const QTextTableCell cell = table->cellAt(0, column);
        // A spanned cell reports another column, and any cell background also rules the shape out.
        if (cell.column() != column || cell.format().background().style() != Qt::NoBrush)
            return false;
        const QTextBlock block = cell.firstCursorPosition().block();
        // Each cell must be one block with at least one laid-out line.
        if (block != cell.lastCursorPosition().block() || !block.layout() || block.layout()->lineCount() == 0)
            return false;
        // Every fragment must share the first fragment's format, and none may be a picture,
        // because the row is drawn later with a single font and colour.
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat() != block.begin().fragment().charFormat() ||
                it.fragment().charFormat().isImageFormat())
                return false;
        // An empty cell falls back to its block's character format.
        const QTextCharFormat format = block.begin().atEnd() ? block.charFormat() : block.begin().fragment().charFormat();
        const QRectF rect = layout->blockBoundingRect(block);
        CellShape cellShape;
        cellShape.x = rect.x() - tableRect.x();
        // The first line's width is the width the cell wraps at.
        cellShape.width = block.layout()->lineAt(0).width();
        // The font is tied to the layout device, so it measures at 96 dpi.
        cellShape.font = QFont(format.font(), layoutDevice());
        cellShape.option = reference.defaultTextOption();
        cellShape.option.setAlignment(block.blockFormat().alignment());
        cellShape.option.setUseDesignMetrics(true);
        cellShape.color = format.foreground().style() == Qt::NoBrush ? QColor(Qt::black) : format.foreground().color();
        // A font given in pixels is converted to points: 12 px gives 9 pt.
        cellShape.pointSize = cellShape.font.pointSizeF() > 0 ? cellShape.font.pointSizeF()
                                                              : cellShape.font.pixelSize() * PointsPerPx;
        cellShape.shrink = reportTemplate.detailCellShrinks(column);
        if (cellShape.shrink)
            for (double size = SmallestFitPointSize; size < cellShape.pointSize; size += FitPointStep) {
                cellShape.smallerFonts.push_back(cellShape.font);
                cellShape.smallerFonts.back().setPointSizeF(size);
            }
        QTextLayout mine(block.text(), cellShape.font, layoutDevice());
        mine.setTextOption(cellShape.option);
        // extra is the block's height in the table minus that of its bare text, so block spacing
        // is kept when rows are laid out alone.
        cellShape.extra = rect.height() - layOutCell(mine, cellShape.width);
        shape.top = std::min(shape.top, rect.y() - tableRect.y());
        lowest = std::max(lowest, rect.bottom() - tableRect.y());
        shape.cells.push_back(cellShape);
    }
    if (shape.cells.size() != std::size_t(table->columns()))
        return false;
    // bottom is the part of the table below its lowest cell.
    shape.bottom = tableRect.height() - lowest;
    m_rowShape = std::move(shape);
    return true;
}

double PreparedReport::layOutTextCell(QTextLayout &layout, const CellShape &cell, double &narrowing)
{
    // narrowing stays 1 unless shrinkToCell sets it.
    narrowing = 1;
    layout.setFont(cell.font);
    if (!cell.shrink) {
        layout.setTextOption(cell.option);
        return layOutCell(layout, cell.width);
    }
    return shrinkToCell(layout, cell, narrowing);
}

// The text of a cell that fits its text, on one line at the largest size
// that holds it, its baseline where the cell's own size puts it, so the row
// keeps its height. At the smallest size it may be drawn a little narrower
// (by narrowing); beyond that it wraps in lines of about equal length, never
// a character or two left alone on the last.
double PreparedReport::shrinkToCell(QTextLayout &layout, const CellShape &cell, double &narrowing)
{
    QTextOption oneLine = cell.option;
    oneLine.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(oneLine);
    // The text is first tried on one line at the cell's own size; if it fits, nothing shrinks.
    double height = layOutCell(layout, cell.width);
    const double natural = layout.lineAt(0).naturalTextWidth();
    if (natural <= cell.width)
        return height;
    // The full-size ascent is kept so a smaller font can sit on the same baseline.
    const double baseline = layout.lineAt(0).ascent();
    // Text widths grow with the size; the steps down take up any rounding.
    if (!cell.smallerFonts.empty()) {
        // The starting size assumes width grows in proportion to size; for example, 9 pt text 120
        // wide in a 90-wide cell gives (6.75 - 4.5) / 0.25 = 9, the 6.75 pt font, and the loop
        // steps down until the line fits or the smallest font is used.
        const double fitting = (cell.pointSize * cell.width / natural - SmallestFitPointSize) / FitPointStep;
        for (int i = std::clamp(int(std::floor(fitting)), 0, int(cell.smallerFonts.size()) - 1); i >= 0; --i) {
            layout.setFont(cell.smallerFonts[std::size_t(i)]);
            layOutCell(layout, cell.width);
            if (layout.lineAt(0).naturalTextWidth() <= cell.width)
                break;
        }
    }
    QTextLine line = layout.lineAt(0);
    const double whole = line.naturalTextWidth();
    // The smaller line is moved down by the difference in ascents, never up.
    const double top = std::max(0.0, baseline - line.ascent());
    if (whole <= cell.width) {
        line.setPosition(QPointF(line.x(), top));
        return top + line.height();
    }
    // For example, at the smallest size a 95-wide line in an 85-wide cell gives narrowing 0.89; it
    // is laid out at full width and squeezed when painted.
    if (cell.width / whole >= SmallestFitNarrowing) {
        narrowing = cell.width / whole;
        return layOutCell(layout, whole, top);
    }
    QTextOption anywhere = cell.option;
    anywhere.setWrapMode(QTextOption::WrapAnywhere);
    // Wrapping anywhere gives the fewest lines the cell can hold. The width then starts at an
    // equal share of the text and grows by half an average character until the text fits in that
    // many lines, or reaches the cell width.
    layout.setTextOption(anywhere);
    layOutCell(layout, cell.width);
    const int lines = layout.lineCount();
    const double step = whole / std::max<qsizetype>(1, layout.text().size()) / 2;
    double width = whole / lines;
    for (;; width = std::min(width + step, cell.width)) {
        height = layOutCell(layout, width, top);
        if (layout.lineCount() <= lines || width >= cell.width)
            break;
    }
    // The narrower lines still stand where the cell aligns its text.
    const Qt::Alignment alignment = QStyle::visualAlignment(cell.option.textDirection(), cell.option.alignment());
    const double room = cell.width - width;
    // The lines are shifted as a block, so right or centre alignment refers to the cell, not to
    // the narrower width.
    const double shift = alignment & Qt::AlignRight ? room : alignment & Qt::AlignHCenter ? room / 2 : 0;
    for (int l = 0; l < layout.lineCount(); ++l) {
        QTextLine wrapped = layout.lineAt(l);
        wrapped.setPosition(QPointF(shift, wrapped.y()));
    }
    return height;
}

double PreparedReport::textRowHeight(const QStringList &texts, std::vector<TextRowLine> *lines) const
{
    // One layout per thread is reused for every row, so rows can be measured on several threads
    // without sharing state.
    thread_local QTextLayout layout;
    double tallest = 0;
    for (std::size_t i = 0; i < m_rowShape.cells.size(); ++i) {
        const CellShape &cell = m_rowShape.cells[i];
        layout.setText(texts.value(qsizetype(i)));
        double narrowing = 1;
        // The row is as tall as its tallest cell plus that cell's extra, plus the shape's top and
        // bottom.
        tallest = std::max(tallest, layOutTextCell(layout, cell, narrowing) + cell.extra);
        // Line boxes are recorded only when asked for, and not for blank cells.
        if (!lines || layout.text().trimmed().isEmpty())
            continue;
        for (int l = 0; l < layout.lineCount(); ++l) {
            const QTextLine line = layout.lineAt(l);
            const QRectF rect = line.naturalTextRect();
            // Positions are stored in layout pixels relative to the row's top, with x and width
            // multiplied by the narrowing used when painting.
            lines->push_back({int(i), line.textStart(), line.textLength(), float(cell.x + rect.x() * narrowing),
                              float(rect.y()), float(rect.width() * narrowing), float(rect.height())});
        }
    }
    return m_rowShape.top + tallest + m_rowShape.bottom;
}

// Each cell is laid out again through layOutTextCell, so it is drawn exactly as textRowHeight
// measured it.
void PreparedReport::paintTextRow(QPainter &painter, const TextRow &row, double y) const
{
    for (std::size_t i = 0; i < m_rowShape.cells.size(); ++i) {
        const QString text = row.texts.value(qsizetype(i));
        if (text.isEmpty())
            continue;
        const CellShape &cell = m_rowShape.cells[i];
        QTextLayout layout(text, cell.font, layoutDevice());
        double narrowing = 1;
        layOutTextCell(layout, cell, narrowing);
        painter.setPen(cell.color);
        if (narrowing == 1) {
            layout.draw(&painter, QPointF(cell.x, y + m_rowShape.top));
            continue;
        }
        painter.save();
        painter.translate(cell.x, y + m_rowShape.top);
        // Narrowed text is squeezed horizontally only; its height is unchanged.
        painter.scale(narrowing, 1);
        layout.draw(&painter, QPointF());
        painter.restore();
    }
}

// Only the documents are moved; text rows hold no QObject.
void PreparedReport::moveToThread(QThread *thread)
{
    for (const auto &document : m_documents)
        document->moveToThread(thread);
}

QList<int> PreparedReport::allPages() const
{
    QList<int> pages;
    for (int i = 0; i < pageCount(); ++i)
        pages << i;
    return pages;
}

QList<int> PreparedReport::printOrder(const QPrinter &printer) const
{
    return reportPrintOrder(pageCount(), printer);
}

void PreparedReport::paintContent(QPainter &painter, int index) const
{
    const Page &page = m_pages[std::size_t(index)];
    for (const Item &item : page.items) {
        // A text row is drawn at the item's y in place of a document.
        if (item.row >= 0) {
            paintTextRow(painter, m_rows[std::size_t(item.row)], item.y);
            continue;
        }
        const QTextDocument &document = *m_documents[std::size_t(item.document)];
        const QRectF area(0, item.documentTop, m_widthPx, item.height);
        painter.save();
        // The translation brings the slice's top to the item's y, and the clip keeps the
        // neighbouring slices of the same document off this page.
        painter.translate(0, item.y - item.documentTop);
        painter.setClipRect(area, Qt::IntersectClip);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = area;
        // Text without its own colour is drawn black whatever the palette.
        context.palette.setColor(QPalette::Text, Qt::black);
        document.documentLayout()->draw(&painter, context);
        painter.restore();
    }
}

void PreparedReport::paintPage(QPainter &painter, int index) const
{
    if (index < 0 || index >= pageCount())
        return;
    const QRectF paper = m_layout.fullRect(QPageLayout::Point);
    const QRectF content = m_layout.paintRect(QPageLayout::Point);
    painter.save();
    painter.translate(content.topLeft() - paper.topLeft());
    // One layout pixel becomes 0.75 points times m_scale.
    painter.scale(PointsPerPx * m_scale, PointsPerPx * m_scale);
    paintContent(painter, index);
    painter.restore();
}

QList<ReportTextBox> PreparedReport::pageText(int index) const
{
    QList<ReportTextBox> boxes;
    if (index < 0 || index >= pageCount())
        return boxes;
    // Boxes use the same origin and scale as paintPage, so they lie over the painted text.
    const QPointF origin = m_layout.paintRect(QPageLayout::Point).topLeft() - m_layout.fullRect(QPageLayout::Point).topLeft();
    // Cell ids run on across the whole page: each text row takes one id per column, and each
    // document takes one id per table cell or per block outside a table.
    int cells = 0;
    const auto add = [&](const QRectF &rectPx, const QString &text, int cell, ReportTextBox::Band band) {
        if (text.trimmed().isEmpty())
            return;
        const double perPx = PointsPerPx * m_scale;
        const QRectF points(origin + rectPx.topLeft() * perPx, rectPx.size() * perPx);
        boxes.append({points, text, cell, band});
    };
    for (const Item &item : m_pages[std::size_t(index)].items) {
        if (item.row >= 0) {
            const TextRow &row = m_rows[std::size_t(item.row)];
            for (const TextRowLine &line : row.lines)
                add(QRectF(line.x, item.y + m_rowShape.top + line.y, line.width, line.height),
                    row.texts.at(line.cell).mid(line.start, line.length), cells + line.cell, item.band);
            cells += int(m_rowShape.cells.size());
            continue;
        }
        const QTextDocument &document = *m_documents[std::size_t(item.document)];
        QAbstractTextDocumentLayout *layout = document.documentLayout();
        // The blocks of one table cell are one cell; any other block is one of its own.
        QHash<int, int> cellOfPosition;
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            const QTextLayout *lines = block.layout();
            if (!lines)
                continue;
            const QTextTable *table = QTextCursor(block).currentTable();
            // All blocks of one table cell share the position of the cell's first character, so
            // they get the same id.
            const int position = table ? table->cellAt(block.position()).firstPosition() : block.position();
            const auto known = cellOfPosition.constFind(position);
            const int id = known != cellOfPosition.cend() ? *known : cellOfPosition.insert(position, cells++).value();
            const QPointF offset = layout->blockBoundingRect(block).topLeft() - lines->boundingRect().topLeft();
            for (int l = 0; l < lines->lineCount(); ++l) {
                const QTextLine line = lines->lineAt(l);
                const QRectF rect = line.naturalTextRect().translated(offset);
                // A line belongs to this slice only if its centre falls inside it; a line cut by a
                // slice edge is listed on one page only.
                if (rect.center().y() < item.documentTop || rect.center().y() >= item.documentTop + item.height)
                    continue;
                add(rect.translated(0, item.y - item.documentTop), block.text().mid(line.textStart(), line.textLength()),
                    id, item.band);
            }
        }
    }
    // Boxes less than half a point apart vertically count as one line and are ordered left to
    // right; the sort is stable, so ties keep their original order.
    std::stable_sort(boxes.begin(), boxes.end(), [](const ReportTextBox &a, const ReportTextBox &b) {
        if (std::abs(a.rect.top() - b.rect.top()) > 0.5)
            return a.rect.top() < b.rect.top();
        return a.rect.left() < b.rect.left();
    });
    return boxes;
}

ReportPrintResult PreparedReport::paint(QPrinter &printer, const QList<int> &pages, const ReportPageStep &step) const
{
    QPainter painter;
    // If the painter cannot begin on the printer, nothing is printed and nothing is cancelled.
    if (!painter.begin(&printer))
        return ReportPrintResult::NotStarted;
    // Layout pixels go straight to printer dots: the printer's dpi over 96, times m_scale.
    const double scaleX = printer.logicalDpiX() / LayoutDpi * m_scale;
    const double scaleY = printer.logicalDpiY() / LayoutDpi * m_scale;
    // A printer whose paper is shorter than the page takes it in several sheets.
    const double sheetPx = printer.pageLayout().paintRect(QPageLayout::Inch).height() * LayoutDpi / m_scale;
    // Paper sizes come back rounded to whole points.
    constexpr double RoundingPx = 3;
    // A page within 3 pixels of the sheet height prints on one sheet; otherwise it is cut into
    // sheet-high slices.
    const double slice = sheetPx + RoundingPx >= m_heightPx ? m_heightPx : std::max(sheetPx, 1.0);
    bool first = true;
    int done = 0;
    for (int index : pages) {
        if (index < 0 || index >= pageCount())
            continue;
        // The loop always runs at least once; for example, a height of 3000 with 1000-pixel slices
        // prints tops 0, 1000 and 2000 on three sheets.
        for (double top = 0; top == 0 || top < m_heightPx - RoundingPx; top += slice) {
            if (!first)
                printer.newPage();
            first = false;
            painter.save();
            painter.scale(scaleX, scaleY);
            painter.setClipRect(QRectF(0, 0, m_widthPx, slice));
            painter.translate(0, -top);
            paintContent(painter, index);
            painter.restore();
        }
        // step is told how many pages are done after each whole page; answering false aborts the
        // print job.
        if (step && !step(++done)) {
            printer.abort();
            painter.end();
            return ReportPrintResult::Cancelled;
        }
    }
    painter.end();
    return ReportPrintResult::Printed;
}

#include "PreparedReport.moc"
