#include "platform/PdfReport.h"

#include "platform/Errors.h"

#include <QFileInfo>
#include <QPainter>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <poppler-qt6.h>

namespace {

QString unreadableText(const QString &path)
{
    return QStringLiteral("文件“%1”不是可以打开的PDF报表，无法打开。").arg(QFileInfo(path).fileName());
}

// Words of one run of text lie closer than this share of their height (a
// space is about a fifth of it): table cells stand at least their padding
// further apart.
constexpr double CellGapShare = 0.27;
// The next line of a cell follows at once, where the next table row or
// paragraph leaves some space.
constexpr double LineGapShare = 0.2;
// A line that ends within this share of its height before the next text on
// its line, or the page's right edge, ran out of room and goes on below.
constexpr double FullLineShare = 1.2;

// The runs that continue a run of the line above, left-aligned under it where
// that run filled its room, join its cell.
void joinCellLines(QList<ReportTextBox> &runs)
{
    std::stable_sort(runs.begin(), runs.end(),
                     [](const ReportTextBox &a, const ReportTextBox &b) { return a.rect.top() < b.rect.top(); });
    double pageRight = 0;
    for (const ReportTextBox &run : runs)
        pageRight = std::max(pageRight, run.rect.right());
    // Where the text to the right of a run begins on its line.
    const auto roomEnd = [&runs, pageRight](const ReportTextBox &run) {
        double end = pageRight;
        for (const ReportTextBox &other : runs)
            if (other.rect.left() > run.rect.right() && std::abs(other.rect.center().y() - run.rect.center().y()) < run.rect.height() / 2)
                end = std::min(end, other.rect.left());
        return end;
    };
    // A cell's room ends where the text right of its first line begins.
    QList<double> cellRoom;
    for (qsizetype i = 0; i < runs.size(); ++i) {
        ReportTextBox &run = runs[i];
        for (qsizetype j = i - 1; j >= 0 && runs.at(j).rect.top() > run.rect.top() - 3 * run.rect.height(); --j) {
            const ReportTextBox &above = runs.at(j);
            const double gap = run.rect.top() - above.rect.bottom();
            if (std::abs(above.rect.left() - run.rect.left()) > 1 || gap < -1 || gap > LineGapShare * above.rect.height() ||
                above.rect.right() + FullLineShare * above.rect.height() < cellRoom.at(above.cell))
                continue;
            run.cell = above.cell;
            break;
        }
        if (run.cell < 0) {
            run.cell = int(cellRoom.size());
            cellRoom << roomEnd(run);
        }
    }
}

// Pictures of a page: sharp enough for a printer, small enough to hold.
constexpr double MinDpi = 36.0;
constexpr double MaxDpi = 300.0;

} // namespace

PdfReport::PdfReport(const QString &path, std::unique_ptr<Poppler::Document> document)
    : m_path(path), m_document(std::move(document))
{
}

PdfReport::~PdfReport() = default;

std::unique_ptr<PdfReport> PdfReport::load(const QString &path)
{
    std::unique_ptr<Poppler::Document> document = Poppler::Document::load(path);
    if (!document || document->isLocked() || document->numPages() < 1)
        throw AppError(unreadableText(path));
    for (int i = 0; i < document->numPages(); ++i)
        if (!document->page(i))
            throw AppError(unreadableText(path));
    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);
    return std::unique_ptr<PdfReport>(new PdfReport(path, std::move(document)));
}

int PdfReport::pageCount() const { return m_document->numPages(); }

QPageLayout PdfReport::pageLayout(int index) const
{
    const QSizeF size = m_document->page(index)->pageSizeF();
    const QPageSize pageSize(size, QPageSize::Point, QString(), QPageSize::ExactMatch);
    return QPageLayout(pageSize, size.width() > size.height() ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF());
}

void PdfReport::paintPage(QPainter &painter, int index) const
{
    const std::unique_ptr<Poppler::Page> page = m_document->page(index);
    if (!page)
        return;
    // Drawn as a picture at the resolution the painter's device shows it in,
    // since the library's own painting does not follow every device's scale.
    const QTransform toDevice = painter.deviceTransform();
    const double scale = std::hypot(toDevice.m11(), toDevice.m12());
    const double dpi = std::clamp(72.0 * scale, MinDpi, MaxDpi);
    const QImage picture = page->renderToImage(dpi, dpi);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(QPointF(0, 0), page->pageSizeF()), picture);
    painter.restore();
}

QList<ReportTextBox> PdfReport::pageText(int index) const
{
    QList<ReportTextBox> runs;
    const std::unique_ptr<Poppler::Page> page = m_document->page(index);
    if (!page)
        return runs;
    const std::vector<std::unique_ptr<Poppler::TextBox>> words = page->textList();
    QSet<const Poppler::TextBox *> taken;
    for (const std::unique_ptr<Poppler::TextBox> &first : words) {
        if (taken.contains(first.get()))
            continue;
        ReportTextBox run{first->boundingBox(), first->text()};
        taken.insert(first.get());
        const Poppler::TextBox *word = first.get();
        while (const Poppler::TextBox *next = word->nextWord()) {
            const QRectF box = next->boundingBox();
            const double gap = box.left() - word->boundingBox().right();
            if (taken.contains(next) || gap > CellGapShare * std::max(box.height(), 1.0))
                break;
            run.text += (word->hasSpaceAfter() ? QStringLiteral(" ") : QString()) + next->text();
            run.rect = run.rect.united(box);
            taken.insert(next);
            word = next;
        }
        runs << run;
    }
    joinCellLines(runs);
    return runs;
}
