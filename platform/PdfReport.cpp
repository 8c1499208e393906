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
// The next line of a cell follows at once, where the next table row or
// paragraph leaves some space.
constexpr double LineGapShare = 0.2;
// A line that ends within this share of its height before the next text on
// its line, or the page's right edge, ran out of room and goes on below: a
// Chinese line that breaks before an opening bracket leaves a character and
// more of its room empty.
constexpr double FullLineShare = 2.2;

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
    // The run above that a run is left-aligned right under, and whether it
    // continues it.
    struct Above {
        qsizetype run = -1;
        bool continues = false;
    };
    QList<double> cellRoom;
    const auto above = [&](qsizetype i) {
        const ReportTextBox &run = runs.at(i);
        for (qsizetype j = i - 1; j >= 0 && runs.at(j).rect.top() > run.rect.top() - 3 * run.rect.height(); --j) {
            const ReportTextBox &over = runs.at(j);
            const double gap = run.rect.top() - over.rect.bottom();
            if (std::abs(over.rect.left() - run.rect.left()) > 1 || gap < -1 || gap > LineGapShare * over.rect.height())
                continue;
            // A cell's room ends where the text right of its first line begins.
            return Above{j, over.rect.right() + FullLineShare * over.rect.height() >= cellRoom.at(over.cell)};
        }
        return Above{};
    };
    for (qsizetype first = 0; first < runs.size();) {
        qsizetype end = first + 1;
        while (end < runs.size() && std::abs(runs.at(end).rect.center().y() - runs.at(first).rect.center().y()) < runs.at(first).rect.height() / 2)
            ++end;
        QList<Above> aboves;
        for (qsizetype i = first; i < end; ++i)
            aboves << above(i);
        // A line that starts a cell under no text above is a new table row or
        // paragraph, even where some of its texts start under others (a
        // column's values under their titles).
        const bool continuation = std::all_of(aboves.cbegin(), aboves.cend(), [](const Above &a) { return a.run >= 0; });
        for (qsizetype i = first; i < end; ++i) {
            const Above &a = aboves.at(i - first);
            if (continuation && a.continues) {
                runs[i].cell = runs.at(a.run).cell;
                continue;
            }
            runs[i].cell = int(cellRoom.size());
            cellRoom << roomEnd(runs.at(i));
        }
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
