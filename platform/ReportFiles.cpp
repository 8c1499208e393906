#include "platform/ReportFiles.h"

#include "platform/Errors.h"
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
#include <cmath>

namespace {

constexpr double PointsPerInch = 72.0;

// The paper alone: pages paint from the paper's corner, not inside margins.
QPageLayout paperOnly(const QPageLayout &layout)
{
    return QPageLayout(layout.pageSize(), layout.orientation(), QMarginsF());
}

// Paints the pages on a paged device whose painter starts at the paper's
// corner; setPaper switches the device to a page's paper before it begins.
template <typename Device, typename SetPaper>
bool paintPages(const ReportPages &pages, Device &device, const QList<int> &order, SetPaper setPaper)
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
        return false;
    const double scale = device.logicalDpiX() / PointsPerInch;
    bool first = true;
    for (int index : shown) {
        if (!first) {
            setPaper(pages.pageLayout(index));
            device.newPage();
        }
        first = false;
        painter.save();
        painter.scale(scale, scale);
        pages.paintPage(painter, index);
        painter.restore();
    }
    return painter.end();
}

// A page's picture holds at most as many pixels as 8000 x 8000: a poster
// goes out at the finest resolution that keeps within that.
constexpr double MaxJpegPixels = 8000.0 * 8000.0;

double jpegDpi(const QSizeF &paper, int dpi)
{
    const double squareInches = paper.width() * paper.height() / (PointsPerInch * PointsPerInch);
    return squareInches > 0 ? std::min<double>(dpi, std::sqrt(MaxJpegPixels / squareInches)) : dpi;
}

QString unwritableText(const QString &path) { return QStringLiteral("文件“%1”无法写入！").arg(QDir::toNativeSeparators(path)); }

} // namespace

void saveReportPdf(const ReportPages &pages, const QString &path)
{
    QList<int> all;
    for (int i = 0; i < pages.pageCount(); ++i)
        all << i;
    bool written = false;
    {
        QPdfWriter writer(path);
        writer.setCreator(QStringLiteral("Quendel"));
        writer.setResolution(1200);
        written = paintPages(pages, writer, all,
                             [&writer](const QPageLayout &layout) { writer.setPageLayout(paperOnly(layout)); });
    }
    if (!written || !QFileInfo(path).isFile() || QFileInfo(path).size() == 0)
        throw AppError(unwritableText(path));
}

QString jpegPageFile(const QString &path, int page, int pageCount)
{
    if (pageCount <= 1)
        return path;
    const QFileInfo info(path);
    const QString suffix = info.suffix().isEmpty() ? QStringLiteral("jpg") : info.suffix();
    return info.dir().filePath(QStringLiteral("%1_%2.%3").arg(info.completeBaseName()).arg(page + 1).arg(suffix));
}

QStringList exportReportJpeg(const ReportPages &pages, const QString &path, int dpi)
{
    QStringList files;
    for (int i = 0; i < pages.pageCount(); ++i) {
        const QSizeF paper = pages.pageLayout(i).fullRectPoints().size();
        const double pageDpi = jpegDpi(paper, dpi);
        const double scale = pageDpi / PointsPerInch;
        const int dotsPerMeter = qRound(pageDpi / 0.0254);
        QImage image(QSize(int(std::lround(paper.width() * scale)), int(std::lround(paper.height() * scale))),
                     QImage::Format_RGB32);
        image.fill(Qt::white);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::TextAntialiasing);
            painter.scale(scale, scale);
            pages.paintPage(painter, i);
        }
        const QString file = jpegPageFile(path, i, pages.pageCount());
        QImageWriter writer(file, "jpg");
        writer.setQuality(90);
        if (!writer.write(image))
            throw AppError(unwritableText(file));
        files << file;
    }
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

bool printReportPages(const ReportPages &pages, QPrinter &printer, const QList<int> &order)
{
    printer.setFullPage(true);
    return paintPages(pages, printer, order, [&printer](const QPageLayout &layout) {
        printer.setPageLayout(paperOnly(layout));
    });
}
