/*
 * Paints one prepared page and lists its text lines, both from the page's document shifted up by
 * the page's top, so that only the slice from top to top plus the page height shows. Layout pixels
 * become points at 72/96 and are placed inside the paper's margins, so the text boxes land where
 * the paint put the lines.
 */
#include "platform/PreparedReport.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace {
// 96 layout pixels make 72 points, so 100 px are drawn as 75 pt.
constexpr double PointsPerPx = 72.0 / 96.0;
}

void PreparedReport::paintPage(QPainter &painter, int index) const
{
    if (index < 0 || index >= pageCount())
        return;
    const Page &page = m_pages[std::size_t(index)];
    const QRectF area(0, page.top, m_widthPx, m_heightPx);
    const QMarginsF margins = m_layout.margins(QPageLayout::Point);
    painter.save();
    // The order matters: the margins are in points, so they come before the scaling, and the shift
    // by page.top is in px, so it comes after; a page whose top is 1000 px then starts at the top
    // margin.
    painter.translate(margins.left(), margins.top());
    painter.scale(PointsPerPx, PointsPerPx);
    painter.translate(0, -page.top);
    // The painter and the layout's context are both clipped, so lines of neighbouring pages are
    // neither shown nor drawn.
    painter.setClipRect(area, Qt::IntersectClip);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = area;
    // Text without its own colour comes out black, whatever palette the painter has.
    context.palette.setColor(QPalette::Text, Qt::black);
    page.document->documentLayout()->draw(&painter, context);
    painter.restore();
}

QList<ReportTextBox> PreparedReport::pageText(int index) const
{
    QList<ReportTextBox> boxes;
    if (index < 0 || index >= pageCount())
        return boxes;
    const Page &page = m_pages[std::size_t(index)];
    const QMarginsF margins = m_layout.margins(QPageLayout::Point);
    const QAbstractTextDocumentLayout *layout = page.document->documentLayout();
    for (QTextBlock block = page.document->begin(); block.isValid(); block = block.next()) {
        const QPointF origin = layout->blockBoundingRect(block).topLeft();
        const QTextLayout *lines = block.layout();
        for (int i = 0; lines && i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            const QRectF rect = line.naturalTextRect().translated(origin);
            // A line belongs to the page holding its vertical centre, so a line across a page edge
            // is listed once: with a height of 1000 px and top 1000, a centre at 1999.5 stays here
            // and one at 2000 goes to the next page.
            if (rect.center().y() < page.top || rect.center().y() >= page.top + m_heightPx)
                continue;
            QString text = block.text().mid(line.textStart(), line.textLength());
            // Embedded objects such as images stand in the text as this character; they are
            // dropped so they do not show up as text.
            text.remove(QChar::ObjectReplacementCharacter);
            text = text.trimmed();
            if (text.isEmpty())
                continue;
            boxes << ReportTextBox{QRectF(margins.left() + rect.left() * PointsPerPx,
                                          margins.top() + (rect.top() - page.top) * PointsPerPx,
                                          rect.width() * PointsPerPx, rect.height() * PointsPerPx),
                                   text};
        }
    }
    return boxes;
}
