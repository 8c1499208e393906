#include "platform/PreparedReport.h"

#include "platform/ReportTemplate.h"

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QImage>
#include <QPageRanges>
#include <QPainter>
#include <QPrinter>
#include <QTextDocument>
#include <QUrl>
#include <cmath>

namespace {

// Layout happens at 96 dots per inch whatever the screen, so that CSS
// pixels and points come out the same size on every machine and printer.
QPaintDevice *layoutDevice()
{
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

constexpr double LayoutDpi = 96.0;

} // namespace

PreparedReport::PreparedReport(const ReportTemplate &reportTemplate, const ReportData &data)
{
    const ReportPaper &paper = reportTemplate.paper();
    m_widthPx = paper.printableWidthPx();
    for (const ReportTemplate::Page &rendered : reportTemplate.render(data)) {
        auto document = std::make_unique<QTextDocument>();
        document->documentLayout()->setPaintDevice(layoutDevice());
        document->setUseDesignMetrics(true);
        document->setDocumentMargin(0);
        document->setDefaultFont(defaultReportFont());
        for (auto it = rendered.images.cbegin(); it != rendered.images.cend(); ++it)
            document->addResource(QTextDocument::ImageResource, QUrl(it.key()), it.value());
        document->setHtml(rendered.html);
        if (paper.isRoll()) {
            document->setTextWidth(m_widthPx);
            m_heightPx = std::max(m_heightPx, std::ceil(document->size().height()));
            m_pages.push_back({document.get(), 0});
        } else {
            m_heightPx = paper.sheetHeightPx();
            document->setPageSize(QSizeF(m_widthPx, m_heightPx));
            for (int sheet = 0; sheet < document->pageCount(); ++sheet)
                m_pages.push_back({document.get(), sheet * m_heightPx});
        }
        m_documents.push_back(std::move(document));
    }
    m_layout = paper.pageLayout(m_heightPx);
}

PreparedReport::~PreparedReport() = default;

QList<int> PreparedReport::allPages() const
{
    QList<int> pages;
    for (int i = 0; i < pageCount(); ++i)
        pages << i;
    return pages;
}

QList<int> PreparedReport::printOrder(const QPrinter &printer) const
{
    const QPageRanges ranges = printer.pageRanges();
    const bool wholeReport = printer.printRange() != QPrinter::PageRange || ranges.isEmpty();
    QList<int> chosen;
    for (int i = 0; i < pageCount(); ++i)
        if (wholeReport || ranges.contains(i + 1))
            chosen << i;

    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
    QList<int> order;
    if (printer.collateCopies()) {
        for (int copy = 0; copy < copies; ++copy)
            order << chosen;
    } else {
        for (int page : chosen)
            for (int copy = 0; copy < copies; ++copy)
                order << page;
    }
    return order;
}

bool PreparedReport::paint(QPrinter &printer, const QList<int> &pages) const
{
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const double scaleX = printer.logicalDpiX() / LayoutDpi;
    const double scaleY = printer.logicalDpiY() / LayoutDpi;
    bool first = true;
    for (int index : pages) {
        if (index < 0 || index >= pageCount())
            continue;
        if (!first)
            printer.newPage();
        first = false;
        const Page &page = m_pages[std::size_t(index)];
        const QRectF area(0, page.top, m_widthPx, m_heightPx);
        painter.save();
        painter.scale(scaleX, scaleY);
        painter.translate(0, -page.top);
        painter.setClipRect(area);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = area;
        context.palette.setColor(QPalette::Text, Qt::black);
        page.document->documentLayout()->draw(&painter, context);
        painter.restore();
    }
    painter.end();
    return true;
}
