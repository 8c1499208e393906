#include "platform/PdfReport.h"

#include "platform/RegularFile.h"

#include "platform/Errors.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPaintDevice>
#include <QSet>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <poppler-qt6.h>
#include <thread>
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

// A PDF file opens with its header "%PDF-", which readers look for in its
// first kilobyte; anything else is refused before the library reads through
// the whole file in search of its objects.
bool startsLikePdf(QIODevice &file)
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

// The file, read by position. A load given up finds the file ending at its
// next read, so the library stops soon instead of reading on through a
// huge file.
class PdfReport::File final : public QIODevice {
public:
    File(int fd, qint64 size, std::shared_ptr<std::atomic<bool>> stop) : m_fd(fd), m_size(size), m_stop(std::move(stop))
    {
    }
    ~File() override
    {
        close();
        ::close(m_fd);
    }
    // Opened without waiting, so a named pipe cannot hold the thread; only a
    // regular file is taken.
    static std::unique_ptr<File> open(const QString &path, std::shared_ptr<std::atomic<bool>> stop)
    {
        qint64 size = 0;
        const int fd = openRegularFile(path, O_RDONLY, &size);
        if (fd < 0)
            return nullptr;
        auto file = std::make_unique<File>(fd, size, std::move(stop));
        file->QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        return file;
    }
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_size; }
    bool seek(qint64 at) override
    {
        if (!QIODevice::seek(at))
            return false;
        m_at = at;
        return true;
    }
    // Reads from the given place without moving the device, so another
    // thread may read this way while the document reads through the device.
    qint64 readAt(char *data, qint64 most, qint64 at) const
    {
        for (;;) {
            const ssize_t read = ::pread(m_fd, data, size_t(most), off_t(at));
            if (read >= 0 || errno != EINTR)
                return read;
        }
    }

protected:
    qint64 readData(char *data, qint64 most) override
    {
        if (m_stop->load())
            return 0;
        const qint64 read = readAt(data, most, m_at);
        m_at += std::max<qint64>(read, 0);
        return read;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    int m_fd;
    qint64 m_size;
    // Where the next read through the device starts.
    qint64 m_at = 0;
    std::shared_ptr<std::atomic<bool>> m_stop;
};

PdfReport::PdfReport(const QString &path, std::unique_ptr<File> file, std::unique_ptr<Poppler::Document> document,
                     QList<QSizeF> pageSizes)
    : m_path(path), m_file(std::move(file)), m_document(std::move(document)), m_pageSizes(std::move(pageSizes))
{
}

PdfReport::~PdfReport() = default;

std::unique_ptr<PdfReport> PdfReport::load(const QString &path)
{
    return load(path, std::make_shared<std::atomic<bool>>(false));
}

std::unique_ptr<PdfReport> PdfReport::load(const QString &path, const std::shared_ptr<std::atomic<bool>> &stop)
{
    std::unique_ptr<File> file = File::open(path, stop);
    if (!file || !startsLikePdf(*file))
        throw AppError(unreadableText(path));
    std::unique_ptr<Poppler::Document> document = Poppler::Document::load(file.get());
    if (!document || document->isLocked() || document->numPages() < 1)
        throw AppError(unreadableText(path));
    // Every page is read now, on the loading thread, not while the window waits.
    QList<QSizeF> sizes;
    sizes.reserve(document->numPages());
    for (int i = 0; i < document->numPages(); ++i) {
        const std::unique_ptr<Poppler::Page> page = document->page(i);
        if (!page || stop->load())
            throw AppError(unreadableText(path));
        sizes << page->pageSizeF();
    }
    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);
    return std::unique_ptr<PdfReport>(new PdfReport(path, std::move(file), std::move(document), std::move(sizes)));
}

qint64 PdfReport::fileSize() const { return m_file->size(); }

bool PdfReport::copyFile(QIODevice &to, const std::function<bool(qint64)> &step) const
{
    constexpr qint64 Chunk = 1 << 20;
    QByteArray piece(Chunk, Qt::Uninitialized);
    for (qint64 done = 0; done < m_file->size();) {
        const qint64 read = m_file->readAt(piece.data(), std::min(Chunk, m_file->size() - done), done);
        if (read <= 0 || to.write(piece.constData(), read) != read)
            return false;
        done += read;
        if (step && !step(done))
            return false;
    }
    return true;
}

struct PdfReportLoading::State {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    bool abandoned = false;
    bool taken = false;
    std::unique_ptr<PdfReport> report;
    QString error;
    std::shared_ptr<std::atomic<bool>> stop = std::make_shared<std::atomic<bool>>(false);
};

PdfReportLoading::PdfReportLoading(const QString &path) : m_state(std::make_shared<State>())
{
    QThread *taker = QThread::currentThread();
    std::thread([state = m_state, path, taker] {
        std::unique_ptr<PdfReport> report;
        QString error;
        try {
            report = PdfReport::load(path, state->stop);
        } catch (const AppError &refused) {
            error = refused.text();
        } catch (const std::exception &) {
            error = unreadableText(path);
        }
        const std::lock_guard lock(state->mutex);
        if (!state->abandoned) {
            if (report)
                report->m_file->moveToThread(taker);
            state->report = std::move(report);
            state->error = error;
        }
        state->done = true;
        state->ended.notify_all();
        // A load let go ends here, its document dropped on this thread.
    }).detach();
}

PdfReportLoading::~PdfReportLoading()
{
    const std::lock_guard lock(m_state->mutex);
    if (m_state->taken)
        return;
    m_state->abandoned = true;
    m_state->stop->store(true);
}

bool PdfReportLoading::wait(std::chrono::milliseconds most)
{
    std::unique_lock lock(m_state->mutex);
    return m_state->ended.wait_for(lock, most, [this] { return m_state->done; });
}

std::unique_ptr<PdfReport> PdfReportLoading::take()
{
    const std::lock_guard lock(m_state->mutex);
    m_state->taken = true;
    if (!m_state->error.isEmpty())
        throw AppError(m_state->error);
    return std::move(m_state->report);
}

int PdfReport::pageCount() const { return m_document->numPages(); }

QPageLayout PdfReport::pageLayout(int index) const
{
    if (m_paper)
        return *m_paper;
    return paperOf(m_pageSizes.value(index));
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
