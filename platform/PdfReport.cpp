#include "platform/PdfReport.h"

#include "platform/Errors.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPaintDevice>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <fcntl.h>
#include <poppler-qt6.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString unreadableText(const QString &path)
{
    return QStringLiteral("文件“%1”不是可以打开的PDF报表，无法打开。").arg(QFileInfo(path).fileName());
}

// Words of one run of text lie closer than this share of their height (a
// space is about a fifth of it): table cells stand at least their padding
// further apart.
constexpr double CellGapShare = 0.27;
// A cell's next line stands right under the line above it, its font's
// height further down; the next table row or paragraph leaves its padding or
// spacing between, at least a sixth of that height on the shipped templates.
constexpr double LineGapShare = 0.1;
// Lines of one font differ in height by less than this share of it; a
// heading over a title in a smaller font differs by more.
constexpr double SameHeightShare = 0.1;
// Texts aligned alike differ by less than a point.
constexpr double SamePlace = 1.0;

// Where a cell stands: its first and its last line, and its column's room on
// its first line, between the texts left and right of it there.
struct CellPlace {
    QRectF first;
    QRectF last;
    double roomLeft;
    double roomRight;
};

// The cell of the line above, not yet taken on the run's line, that the run
// goes on with: right under that cell's last line, of its height, inside its
// column's room and aligned as its first line (left, right or centred).
qsizetype continuedCell(const QRectF &run, const QList<qsizetype> &above, const QList<qsizetype> &taken,
                        const QList<CellPlace> &cells)
{
    for (const qsizetype cell : above) {
        if (taken.contains(cell))
            continue;
        const CellPlace &place = cells.at(cell);
        const double height = place.last.height();
        const double gap = run.top() - place.last.bottom();
        if (gap < -SamePlace || gap > LineGapShare * height || std::abs(run.height() - height) > SameHeightShare * height ||
            run.left() < place.roomLeft - SamePlace || run.right() > place.roomRight + SamePlace)
            continue;
        if (std::abs(run.left() - place.first.left()) <= SamePlace ||
            std::abs(run.right() - place.first.right()) <= SamePlace ||
            std::abs(run.center().x() - place.first.center().x()) <= SamePlace)
            return cell;
    }
    return -1;
}

// A line goes on with the cells of the line above when each of its runs
// continues one of them, each a cell of its own; any other line starts a
// cell with every run. So a wrapped name joins its cell whatever it starts
// with, while the next table row, or a paragraph, starts afresh.
void joinCellLines(QList<ReportTextBox> &runs)
{
    std::stable_sort(runs.begin(), runs.end(),
                     [](const ReportTextBox &a, const ReportTextBox &b) { return a.rect.top() < b.rect.top(); });
    QList<CellPlace> cells;
    QList<qsizetype> above;
    QList<qsizetype> line;
    QList<qsizetype> continued;
    for (qsizetype first = 0; first < runs.size();) {
        qsizetype end = first + 1;
        while (end < runs.size() &&
               std::abs(runs.at(end).rect.center().y() - runs.at(first).rect.center().y()) < runs.at(first).rect.height() / 2)
            ++end;
        line.clear();
        for (qsizetype i = first; i < end; ++i)
            line << i;
        std::sort(line.begin(), line.end(),
                  [&runs](qsizetype a, qsizetype b) { return runs.at(a).rect.left() < runs.at(b).rect.left(); });
        continued.clear();
        for (const qsizetype i : std::as_const(line)) {
            const qsizetype cell = continuedCell(runs.at(i).rect, above, continued, cells);
            if (cell < 0)
                break;
            continued << cell;
        }
        if (continued.size() == line.size()) {
            for (qsizetype k = 0; k < line.size(); ++k) {
                runs[line.at(k)].cell = int(continued.at(k));
                cells[continued.at(k)].last = runs.at(line.at(k)).rect;
            }
        } else {
            continued.clear();
            for (qsizetype k = 0; k < line.size(); ++k) {
                const QRectF &rect = runs.at(line.at(k)).rect;
                const double roomLeft = k > 0 ? runs.at(line.at(k - 1)).rect.right() : -qInf();
                const double roomRight = k + 1 < line.size() ? runs.at(line.at(k + 1)).rect.left() : qInf();
                runs[line.at(k)].cell = int(cells.size());
                continued << cells.size();
                cells << CellPlace{rect, rect, roomLeft, roomRight};
            }
        }
        above = continued;
        first = end;
    }
}

// Pictures of a page: sharp enough for a printer, small enough to hold.
constexpr double MinDpi = 36.0;
constexpr double MaxDpi = 300.0;
// Small pictures are drawn finer than shown, but a poster's thumbnail not at
// the page's full minimum resolution.
constexpr double MaxOversampling = 4.0;
// A big picture is rendered in strips of at most this many pixels, so
// printing a poster never holds its whole picture twice.
constexpr qint64 StripPixels = 16 * 1024 * 1024;

// Opened without waiting, so a named pipe cannot hold the window; only a
// regular file is taken.
std::unique_ptr<QFile> openRegularFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    auto file = std::make_unique<QFile>();
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return nullptr;
    }
    return file;
}

// A PDF file opens with its header "%PDF-", which readers look for in its
// first kilobyte; anything else is refused before the library reads through
// the whole file in search of its objects.
bool startsLikePdf(QFile &file)
{
    constexpr qint64 HeaderRoom = 1024;
    const bool pdf = file.read(HeaderRoom).contains("%PDF-");
    return file.seek(0) && pdf;
}

// The page's paper as it shows: its page box turned by its rotation.
QPageLayout paperOf(const QSizeF &points)
{
    const bool landscape = points.width() > points.height();
    const QPageSize size(landscape ? points.transposed() : points, QPageSize::Point, QString(), QPageSize::FuzzyMatch);
    return QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
}

// The part of a page (in its points) that lands on the painter's device and
// inside its clip.
QRectF visiblePart(const QPainter &painter, const QSizeF &pageSize)
{
    QRectF part(QPointF(0, 0), pageSize);
    bool invertible = false;
    const QTransform fromDevice = painter.deviceTransform().inverted(&invertible);
    if (const QPaintDevice *device = painter.device(); device && invertible)
        part &= fromDevice.mapRect(QRectF(0, 0, device->width(), device->height()));
    if (painter.hasClipping())
        part &= painter.clipBoundingRect();
    return part;
}

} // namespace

PdfReport::PdfReport(const QString &path, std::unique_ptr<QFile> file, std::unique_ptr<Poppler::Document> document)
    : m_path(path), m_file(std::move(file)), m_document(std::move(document))
{
}

PdfReport::~PdfReport() = default;

std::unique_ptr<PdfReport> PdfReport::load(const QString &path)
{
    std::unique_ptr<QFile> file = openRegularFile(path);
    if (!file || !startsLikePdf(*file))
        throw AppError(unreadableText(path));
    std::unique_ptr<Poppler::Document> document = Poppler::Document::load(file.get());
    if (!document || document->isLocked() || document->numPages() < 1)
        throw AppError(unreadableText(path));
    for (int i = 0; i < document->numPages(); ++i)
        if (!document->page(i))
            throw AppError(unreadableText(path));
    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);
    return std::unique_ptr<PdfReport>(new PdfReport(path, std::move(file), std::move(document)));
}

int PdfReport::pageCount() const { return m_document->numPages(); }

QPageLayout PdfReport::pageLayout(int index) const
{
    if (m_paper)
        return *m_paper;
    return paperOf(m_document->page(index)->pageSizeF());
}

QRectF PdfReport::placeOnPaper(const QSizeF &pageSize) const
{
    if (!m_paper)
        return QRectF(QPointF(0, 0), pageSize);
    const QRectF room = m_paper->paintRect(QPageLayout::Point);
    const QSizeF fitted = pageSize.scaled(room.size(), Qt::KeepAspectRatio);
    return QRectF(room.center() - QPointF(fitted.width(), fitted.height()) / 2, fitted);
}

void PdfReport::paintPage(QPainter &painter, int index) const
{
    const std::unique_ptr<Poppler::Page> page = m_document->page(index);
    if (!page)
        return;
    const QSizeF size = page->pageSizeF();
    const QRectF place = placeOnPaper(size);
    painter.save();
    painter.translate(place.topLeft());
    painter.scale(place.width() / size.width(), place.height() / size.height());
    painter.setClipRect(QRectF(QPointF(0, 0), size), Qt::IntersectClip);

    // Drawn as a picture at the resolution the painter's device shows it in,
    // since the library's own painting does not follow every device's scale;
    // only the part in sight, and never bigger than the bound.
    const QRectF part = visiblePart(painter, size);
    const QTransform toDevice = painter.deviceTransform();
    const double deviceDpi = 72.0 * std::hypot(toDevice.m11(), toDevice.m12());
    double dpi = std::clamp(deviceDpi, std::min(MinDpi, MaxOversampling * deviceDpi), MaxDpi);
    const double longestSide = std::max(part.width(), part.height());
    if (longestSide > 0)
        dpi = std::min(dpi, (MaxPicturePixels - 2) * 72.0 / longestSide);
    const double pixelsPerPoint = dpi / 72.0;
    const QRect pixels = QRectF(part.topLeft() * pixelsPerPoint, part.size() * pixelsPerPoint).toAlignedRect();
    if (!pixels.isEmpty()) {
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const int stripRows = int(std::max<qint64>(1, StripPixels / pixels.width()));
        for (int top = pixels.top(); top <= pixels.bottom(); top += stripRows) {
            const int rows = std::min(stripRows, pixels.bottom() + 1 - top);
            const QImage strip = page->renderToImage(dpi, dpi, pixels.left(), top, pixels.width(), rows);
            painter.drawImage(QRectF(pixels.left() / pixelsPerPoint, top / pixelsPerPoint,
                                     pixels.width() / pixelsPerPoint, rows / pixelsPerPoint),
                              strip);
        }
    }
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
    const QRectF place = placeOnPaper(page->pageSizeF());
    const double scale = place.width() / page->pageSizeF().width();
    for (ReportTextBox &run : runs)
        run.rect = QRectF(place.topLeft() + run.rect.topLeft() * scale, run.rect.size() * scale);
    return runs;
}
