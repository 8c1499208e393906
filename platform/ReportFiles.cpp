#include "platform/ReportFiles.h"

#include "platform/Errors.h"
#include "platform/PdfReport.h"
#include "platform/ReplacingFile.h"
#include "platform/ReportPages.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPageRanges>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <future>
#include <memory>
#include <vector>

namespace {

constexpr double PointsPerInch = 72.0;

// The paper alone: pages paint from the paper's corner, not inside margins.
QPageLayout paperOnly(const QPageLayout &layout)
{
    return QPageLayout(layout.pageSize(), layout.orientation(), QMarginsF());
}

// Paints the pages on a paged device whose painter starts at the paper's
// corner; setPaper switches the device to a page's paper before it begins,
// stop ends a run that step stopped before the painter ends.
template <typename Device, typename SetPaper, typename Stop>
ReportPrintResult paintPages(const ReportPages &pages, Device &device, const QList<int> &order, SetPaper setPaper,
                             const ReportPageStep &step, Stop stop)
{
    QList<int> shown;
    for (int index : order)
        if (index >= 0 && index < pages.pageCount())
            shown << index;
    if (shown.isEmpty())
        shown << 0;
    setPaper(pages.pageLayout(shown.first()));
    QPainter painter;
    if (!painter.begin(&device))
        return ReportPrintResult::NotStarted;
    const double scale = device.logicalDpiX() / PointsPerInch;
    for (int done = 0; done < shown.size(); ++done) {
        const int index = shown.at(done);
        if (done > 0) {
            setPaper(pages.pageLayout(index));
            device.newPage();
        }
        painter.save();
        painter.scale(scale, scale);
        pages.paintPage(painter, index);
        painter.restore();
        if (step && !step(done + 1)) {
            stop();
            painter.end();
            return ReportPrintResult::Cancelled;
        }
    }
    return painter.end() ? ReportPrintResult::Printed : ReportPrintResult::NotStarted;
}

// A page's picture holds no more pixels than a loaded page's may: a poster
// goes out at the finest resolution that keeps within that.
constexpr double MaxJpegPixels = double(PdfReport::MaxPicturePixels) * PdfReport::MaxPicturePixels;

double jpegDpi(const QSizeF &paper, int dpi)
{
    const double squareInches = paper.width() * paper.height() / (PointsPerInch * PointsPerInch);
    return squareInches > 0 ? std::min<double>(dpi, std::sqrt(MaxJpegPixels / squareInches)) : dpi;
}

QString unwritableText(const QString &path) { return QStringLiteral("文件“%1”无法写入！").arg(QDir::toNativeSeparators(path)); }

} // namespace

bool saveReportPdf(const ReportPages &pages, const QString &path, const ReportPageStep &step)
{
    QList<int> all;
    for (int i = 0; i < pages.pageCount(); ++i)
        all << i;
    // The file named is replaced only by a whole report.
    ReplacingFile file(path);
    if (!file.open())
        throw AppError(file.refusal(unwritableText(path)));
    ReportPrintResult result = ReportPrintResult::NotStarted;
    {
        QPdfWriter writer(&file.device());
        writer.setCreator(QStringLiteral("Quendel"));
        writer.setResolution(1200);
        result = paintPages(
            pages, writer, all, [&writer](const QPageLayout &layout) { writer.setPageLayout(paperOnly(layout)); },
            step, [] {});
    }
    if (result == ReportPrintResult::Cancelled)
        return false;
    if (result != ReportPrintResult::Printed || file.device().size() == 0 || !file.replace())
        throw AppError(unwritableText(path));
    return true;
}

QString jpegPageFile(const QString &path, int page, int pageCount)
{
    if (pageCount <= 1)
        return path;
    const QFileInfo info(path);
    const QString suffix = info.suffix().isEmpty() ? QStringLiteral("jpg") : info.suffix();
    return info.dir().filePath(QStringLiteral("%1_%2.%3").arg(info.completeBaseName()).arg(page + 1).arg(suffix));
}

QStringList jpegPageFiles(const QString &path, int pageCount)
{
    QStringList files;
    for (int i = 0; i < std::max(1, pageCount); ++i)
        files << jpegPageFile(path, i, pageCount);
    return files;
}

namespace {

// A band of a picture made between two looks at the windows: small enough
// that a 600 dpi page never holds them for long.
constexpr qint64 BandPixels = 4'000'000;

// Paints the page on white band by band; pulse between the bands says whether to go on.
bool paintPicture(const ReportPages &pages, int index, QImage &image, double scale, const std::function<bool()> &pulse)
{
    const int bandRows = int(std::max<qint64>(64, BandPixels / std::max(1, image.width())));
    for (int top = 0; top < image.height(); top += bandRows) {
        const QRect band(0, top, image.width(), std::min(bandRows, image.height() - top));
        QPainter painter(&image);
        painter.fillRect(band, Qt::white);
        painter.setClipRect(band);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.scale(scale, scale);
        pages.paintPage(painter, index);
        painter.end();
        if (!pulse())
            return false;
    }
    return true;
}

// Compresses the picture into the file on another thread, the windows alive meanwhile.
bool writePicture(const QImage &image, QIODevice &file, const std::function<bool()> &pulse)
{
    std::future<bool> written = std::async(std::launch::async, [&image, &file] {
        QImageWriter writer(&file, "jpg");
        writer.setQuality(90);
        return writer.write(image);
    });
    while (written.wait_for(std::chrono::milliseconds(20)) == std::future_status::timeout)
        pulse();
    return written.get();
}

} // namespace

QStringList exportReportJpeg(const ReportPages &pages, const QString &path, int dpi, const ReportPageStep &step)
{
    const QStringList files = jpegPageFiles(path, pages.pageCount());
    int done = 0;
    bool goOn = true;
    const std::function<bool()> pulse = [&] {
        if (step && goOn)
            goOn = step(done);
        return goOn;
    };
    // Each picture goes to a file of its own beside its target first; they
    // take the names only when all are made, and are removed otherwise.
    std::vector<std::unique_ptr<ReplacingFile>> made;
    for (int i = 0; i < pages.pageCount(); ++i) {
        const QSizeF paper = pages.pageLayout(i).fullRectPoints().size();
        const double pageDpi = jpegDpi(paper, dpi);
        const double scale = pageDpi / PointsPerInch;
        const int dotsPerMeter = qRound(pageDpi / 0.0254);
        QImage image(QSize(int(std::lround(paper.width() * scale)), int(std::lround(paper.height() * scale))),
                     QImage::Format_RGB32);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        if (!paintPicture(pages, i, image, scale, pulse))
            return {};
        auto file = std::make_unique<ReplacingFile>(files.at(i));
        if (!file->open())
            throw AppError(file->refusal(unwritableText(files.at(i))));
        if (!writePicture(image, file->device(), pulse) || !file->finish())
            throw AppError(unwritableText(files.at(i)));
        made.push_back(std::move(file));
        done = i + 1;
        if (!pulse())
            return {};
    }
    for (size_t i = 0; i < made.size(); ++i)
        if (!made.at(i)->replace())
            throw AppError(unwritableText(files.at(qsizetype(i))));
    return files;
}

QList<int> reportPrintOrder(int pageCount, const QPrinter &printer)
{
    const QPageRanges ranges = printer.pageRanges();
    const bool wholeReport = printer.printRange() != QPrinter::PageRange || ranges.isEmpty();
    QList<int> chosen;
    for (int i = 0; i < pageCount; ++i)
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

ReportPrintResult printReportPages(const ReportPages &pages, QPrinter &printer, const QList<int> &order,
                                   const ReportPageStep &step)
{
    printer.setFullPage(true);
    return paintPages(
        pages, printer, order, [&printer](const QPageLayout &layout) { printer.setPageLayout(paperOnly(layout)); }, step,
        [&printer] { printer.abort(); });
}
