#pragma once
#include <QAbstractScrollArea>
#include <QCache>
#include <QList>
#include <QPixmap>
#include <QRectF>

class ReportPages;

// The pages of a report one below the other, as they print. A page is
// painted when it comes into view, not before.
class ReportPageView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit ReportPageView(QWidget *parent = nullptr);

    // Shows other pages (not owned) from their first page on.
    void setPages(const ReportPages *pages);
    int pageCount() const;

    // From 0.
    int currentPage() const { return m_current; }
    void goToPage(int index);

    // 1.0 shows the paper at its size.
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    void zoomIn();
    void zoomOut();
    void fitPageWidth();
    void fitWholePage();

    // Marks places on a page, in points from its corner: the pieces of one
    // text on the lines it takes. No place clears the mark.
    void setMarks(int page, const QList<QRectF> &places);
    // A page's paper as shown, in points.
    QSizeF pagePoints(int index) const;
    int markedPage() const { return m_markPage; }
    QList<QRectF> markedPlaces() const { return m_marks; }
    // The box round all marked places.
    QRectF markedPlace() const;

    // How many times a page was painted, for a check that pages are painted
    // as they are shown.
    int pagesPainted() const { return m_pagesPainted; }

signals:
    void currentPageChanged(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    enum class Fit { None, PageWidth, WholePage };

    double pixelsPerPoint() const;
    // The page's place in the whole column of pages, in pixels.
    QRect pageRect(int index) const;
    void relayout();
    void applyZoom(double zoom, Fit fit);
    const QPixmap &pagePicture(int index);
    // A page too big to keep as one picture (a poster) is painted straight
    // into the view, only the part in sight.
    static bool keepsPicture(const QRect &rect);
    void paintInPlace(QPainter &painter, int index, const QRect &rect, const QRect &shown);
    void setCurrent(int index);
    int pageAtViewTop() const;

    const ReportPages *m_pages = nullptr;
    QList<QSizeF> m_sizes;
    QList<int> m_tops;
    int m_contentWidth = 0;
    int m_contentHeight = 0;
    double m_zoom = 1.0;
    Fit m_fit = Fit::None;
    int m_current = 0;
    bool m_scrollingToPage = false;
    int m_markPage = -1;
    QList<QRectF> m_marks;
    QCache<int, QPixmap> m_pictures;
    int m_pagesPainted = 0;
};
