/*
 * Shows a report's pages stacked top to bottom, each centred and with a gap around it, at a zoom
 * measured in pixels per point. setPages stores each page's size in points. relayout turns those
 * sizes into page tops, a content size and scroll bar ranges, and paintEvent draws only the pages
 * that cross the exposed area: from kept pictures, or painted straight into the viewport when a
 * page is too large to keep. Scrolling makes the page near the view's top current, except while
 * goToPage scrolls. A fit chosen by fitPageWidth or fitWholePage is applied again on every resize.
 */
#include "platform/ReportPageView.h"

#include "platform/ReportPages.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace {

constexpr int Gap = 12;
constexpr double ZoomStep = 1.25;
constexpr double MinZoom = 0.1;
constexpr double MaxZoom = 8.0;
// Pictures of pages kept for scrolling back and forth.
constexpr int KeptPictures = 12;
// The largest page picture kept: an A4 page at 400 %.
constexpr qint64 MaxKeptPixels = 4096 * 4096;

} // namespace

// The picture store is sized by KeptPictures.
ReportPageView::ReportPageView(QWidget *parent) : QAbstractScrollArea(parent), m_pictures(KeptPictures)
{
    setObjectName(QStringLiteral("reportPages"));
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
}

void ReportPageView::setPages(const ReportPages *pages)
{
    m_pages = pages;
    m_sizes.clear();
    for (int i = 0; i < pageCount(); ++i)
        m_sizes << pages->pageLayout(i).fullRectPoints().size();
    m_markPage = -1;
    m_marks.clear();
    m_current = 0;
    m_pictures.clear();
    relayout();
    // The signal is emitted here directly because goToPage(0) emits only when the index differs
    // from m_current, which was just set to 0.
    goToPage(0);
    emit currentPageChanged(0);
}

int ReportPageView::pageCount() const { return m_pages ? m_pages->pageCount() : 0; }

// At zoom 1 on a 96 dpi screen, one point is 96 / 72 ≈ 1.33 pixels.
double ReportPageView::pixelsPerPoint() const { return m_zoom * logicalDpiX() / 72.0; }

// An index out of range gets a 1 x 1 point page, so pageRect stays defined for it.
QSizeF ReportPageView::pagePoints(int index) const { return m_sizes.value(index, QSizeF(1, 1)); }

QRect ReportPageView::pageRect(int index) const
{
    const QSizeF points = pagePoints(index);
    const int width = int(std::lround(points.width() * pixelsPerPoint()));
    const int height = int(std::lround(points.height() * pixelsPerPoint()));
    return QRect((m_contentWidth - width) / 2, m_tops.value(index), width, height);
}

void ReportPageView::relayout()
{
    m_tops.clear();
    // Two A4 pages (842 pt high) at 1.33 px/pt are 1123 px each: their tops are 12 and 1147, and
    // the content height is 2282.
    int top = Gap;
    int widest = 0;
    for (int i = 0; i < pageCount(); ++i) {
        m_tops << top;
        const QSizeF points = pagePoints(i);
        top += int(std::lround(points.height() * pixelsPerPoint())) + Gap;
        widest = std::max(widest, int(std::lround(points.width() * pixelsPerPoint())));
    }
    m_contentHeight = top;
    // The content is at least as wide as the viewport, so a narrow page stays centred in the view.
    m_contentWidth = std::max(widest + 2 * Gap, viewport()->width());
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(std::max(20, viewport()->height() / 20));
    verticalScrollBar()->setRange(0, std::max(0, m_contentHeight - viewport()->height()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setRange(0, std::max(0, m_contentWidth - viewport()->width()));
    viewport()->update();
}

void ReportPageView::goToPage(int index)
{
    if (pageCount() == 0)
        return;
    index = std::clamp(index, 0, pageCount() - 1);
    // The flag keeps scrollContentsBy from taking the current page from the scroll position. The
    // requested page therefore becomes current even when the scroll bar clamps, for example at a
    // last page shorter than the view. Half a gap is left above the page.
    m_scrollingToPage = true;
    verticalScrollBar()->setValue(m_tops.value(index) - Gap / 2);
    m_scrollingToPage = false;
    setCurrent(index);
}

void ReportPageView::setCurrent(int index)
{
    if (index == m_current)
        return;
    m_current = index;
    emit currentPageChanged(index);
}

int ReportPageView::pageAtViewTop() const
{
    // The line lies a quarter of the view's height below its top. With a view 800 high scrolled to
    // 1000, the line is 1200, and with tops 12 and 1147 page 1 is current.
    const int line = verticalScrollBar()->value() + viewport()->height() / 4;
    int index = 0;
    while (index + 1 < pageCount() && m_tops.value(index + 1) <= line)
        ++index;
    return index;
}

void ReportPageView::applyZoom(double zoom, Fit fit)
{
    // The current page is taken before relayout moves every top, so the view can return to it.
    const int page = m_current;
    m_fit = fit;
    m_zoom = std::clamp(zoom, MinZoom, MaxZoom);
    // Kept pictures were painted at the old zoom.
    m_pictures.clear();
    relayout();
    goToPage(page);
}

void ReportPageView::setZoom(double zoom) { applyZoom(zoom, Fit::None); }

void ReportPageView::zoomIn() { setZoom(m_zoom * ZoomStep); }

void ReportPageView::zoomOut() { setZoom(m_zoom / ZoomStep); }

void ReportPageView::fitPageWidth()
{
    const double widthPoints = pagePoints(m_current).width();
    // The available width is at least 1 pixel, so the zoom never reaches zero or goes negative.
    // For a viewport 620 px wide and an A4 page 595 pt wide at 96 dpi, that is 596 / 793.3 ≈ 0.75.
    const double available = std::max(1, viewport()->width() - 2 * Gap);
    applyZoom(available / (widthPoints * logicalDpiX() / 72.0), Fit::PageWidth);
}

void ReportPageView::fitWholePage()
{
    const QSizeF points = pagePoints(m_current);
    const double perPoint = logicalDpiX() / 72.0;
    const double byWidth = std::max(1, viewport()->width() - 2 * Gap) / (points.width() * perPoint);
    const double byHeight = std::max(1, viewport()->height() - 2 * Gap) / (points.height() * perPoint);
    applyZoom(std::min(byWidth, byHeight), Fit::WholePage);
}

void ReportPageView::setMarks(int page, const QList<QRectF> &places)
{
    // An empty list clears the marks; page -1 matches no page in paintEvent.
    m_markPage = places.isEmpty() ? -1 : page;
    m_marks = places;
    viewport()->update();
}

QRectF ReportPageView::markedPlace() const
{
    // The marks are in page points; with no marks the result is a null rectangle.
    QRectF united;
    for (const QRectF &place : m_marks)
        united = united.united(place);
    return united;
}

const QPixmap &ReportPageView::pagePicture(int index)
{
    if (QPixmap *kept = m_pictures.object(index))
        return *kept;
    const QRect rect = pageRect(index);
    // The new picture is handed to the store, and the reference is returned from the store. It is
    // drawn at once in paintEvent, before any later insertion can drop it.
    auto *picture = new QPixmap(rect.size());
    picture->fill(Qt::white);
    {
        QPainter painter(picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.scale(pixelsPerPoint(), pixelsPerPoint());
        m_pages->paintPage(painter, index);
    }
    ++m_pagesPainted;
    m_pictures.insert(index, picture);
    return *m_pictures.object(index);
}

bool ReportPageView::keepsPicture(const QRect &rect)
{
    // Pages larger than this, such as at high zoom, are painted in place on every paint event
    // instead of being kept.
    return qint64(rect.width()) * rect.height() <= MaxKeptPixels;
}

void ReportPageView::paintInPlace(QPainter &painter, int index, const QRect &rect, const QRect &shown)
{
    painter.save();
    // Clipping to the exposed part means a huge page is only rasterised where it is shown.
    painter.setClipRect(rect & shown);
    painter.fillRect(rect, Qt::white);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(rect.topLeft());
    painter.scale(pixelsPerPoint(), pixelsPerPoint());
    m_pages->paintPage(painter, index);
    painter.restore();
    ++m_pagesPainted;
}

void ReportPageView::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    const QPoint offset(horizontalScrollBar()->value(), verticalScrollBar()->value());
    // shown is the exposed area in content coordinates, and the painter is translated so each page
    // draws at its content position.
    const QRect shown = event->rect().translated(offset);
    painter.translate(-offset);
    for (int i = 0; i < pageCount(); ++i) {
        const QRect rect = pageRect(i);
        // Tops only increase, so the first page below the exposed area ends the loop.
        if (rect.top() > shown.bottom())
            break;
        if (!rect.intersects(shown))
            continue;
        // The shadow is offset 3 px and drawn before the page, so the page covers all of it except
        // the edges.
        painter.fillRect(rect.translated(3, 3), QColor(0, 0, 0, 80));
        if (keepsPicture(rect))
            painter.drawPixmap(rect.topLeft(), pagePicture(i));
        else
            paintInPlace(painter, i, rect, shown);
        if (i == m_markPage) {
            const double scale = pixelsPerPoint();
            painter.setPen(QPen(QColor(230, 120, 0), 2));
            painter.setBrush(QColor(255, 210, 0, 90));
            for (const QRectF &mark : m_marks) {
                // Marks are in page points: each is scaled and offset into content pixels, then
                // outlined 2 px larger on every side.
                const QRectF place(rect.left() + mark.left() * scale, rect.top() + mark.top() * scale,
                                   mark.width() * scale, mark.height() * scale);
                painter.drawRect(place.adjusted(-2, -2, 2, 2));
            }
        }
    }
}

void ReportPageView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The content width and scroll ranges depend on the viewport's size, so a resize lays the
    // pages out again even without a fit.
    if (m_fit == Fit::PageWidth)
        fitPageWidth();
    else if (m_fit == Fit::WholePage)
        fitWholePage();
    else
        relayout();
}

void ReportPageView::wheelEvent(QWheelEvent *event)
{
    // Ctrl with the wheel zooms one step per event, whatever the size of the delta; a zero delta
    // does nothing, but the event is still consumed.
    if (event->modifiers() & Qt::ControlModifier) {
        if (event->angleDelta().y() > 0)
            zoomIn();
        else if (event->angleDelta().y() < 0)
            zoomOut();
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

void ReportPageView::scrollContentsBy(int dx, int dy)
{
    // Already painted pixels are moved; only the newly exposed strip is painted again.
    viewport()->scroll(dx, dy);
    if (!m_scrollingToPage)
        setCurrent(pageAtViewTop());
}
