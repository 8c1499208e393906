// A loaded one-page PDF of a 200-inch poster: shown in the preview window at
// 100 %, whole page and page width, then printed and exported to JPEG. Prints the peak memory
// after each step; run it under /usr/bin/time -v for the whole run's. With a
// file name as argument it saves a picture of the window on the whole page.
#include "platform/ReportPageView.h"
#include "platform/ReportPages.h"
#include "platform/ReportPreviewWindow.h"
#include "support/RecordingReportOutput.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"

#include "BenchPrompts.h"
#include "BenchTiming.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QTextStream>
#include <sys/resource.h>

namespace {

long peakMegabytes()
{
    // ru_maxrss is the process's high-water mark, in kilobytes on Linux. Each step therefore shows
    // the largest figure reached so far, never a drop.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// 200 x 200 inches of lettering and blocks over the whole sheet.
void writePoster(const QString &path)
{
    QPdfWriter writer(path);
    writer.setPageLayout(
        QPageLayout(QPageSize(QSizeF(200, 200), QPageSize::Inch), QPageLayout::Portrait, QMarginsF()));
    // At 72 units per inch, the 200-inch page is 14,400 units wide. The 10 × 10 grid of 1,440-unit
    // cells is 20 inches each.
    writer.setResolution(72);
    QPainter painter(&writer);
    painter.setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 400));
    for (int row = 0; row < 10; ++row)
        for (int column = 0; column < 10; ++column) {
            const QRectF cell(column * 1440, row * 1440, 1440, 1440);
            // The cell is inset by 100 at top and left and by 900 at right and bottom, giving a
            // 440-unit block. Hue (row * 10 + column) * 3 runs from 0 to 297.
            painter.fillRect(cell.adjusted(100, 100, -900, -900), QColor::fromHsv((row * 10 + column) * 3, 200, 200));
            painter.drawText(cell, Qt::AlignCenter, QStringLiteral("康宁%1").arg(row * 10 + column));
        }
}

// A single blank A4 page gives the window something to show until actLoad replaces it with the
// poster.
class EmptyPages final : public ReportPages {
public:
    int pageCount() const override { return 1; }
    QPageLayout pageLayout(int) const override
    {
        return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
    }
    void paintPage(QPainter &, int) const override {}
    QList<ReportTextBox> pageText(int) const override { return {}; }
};

} // namespace

int main(int argc, char **argv)
{
    bench::preferOffscreen();
    QApplication app(argc, argv);
    QTextStream out(stdout);
    TempProgramFolder folder;
    ScriptedPrompts prompts;
    RecordingReportOutput output;
    const QString poster = folder.file(QStringLiteral("poster.pdf"));
    writePoster(poster);
    out << "poster written, peak " << peakMegabytes() << " MB\n";

    EmptyPages empty;
    ReportPreviewWindow window(QStringLiteral("t"), empty, empty.pageLayout(0), [](const QPageLayout &) {});
    window.resize(1000, 760);
    window.show();
    // Grabbing the viewport forces a paint, so each timing covers the action and its drawing.
    const auto step = [&](const char *action, const char *what) {
        QElapsedTimer timer;
        timer.start();
        window.findChild<QAction *>(QLatin1String(action))->trigger();
        window.pageView()->viewport()->grab();
        out << what << ": " << QString::number(bench::secondsOf(timer), 'f', 2) << " s, peak " << peakMegabytes()
            << " MB\n";
    };
    // Queued before the load so that the file prompt gets the poster's path.
    prompts.answerText(poster);
    step("actLoad", "loaded and shown at 100 %");
    step("actWholePage", "whole page");
    if (argc > 1)
        window.grab().save(QString::fromLocal8Bit(argv[1]));
    step("actPageWidth", "page width");
    step("actZoom100", "100 % again");
    output.answerPrintDialog();
    step("actPrint", "printed");
    // The JPEG export asks for the file first and the resolution second, so the answers are queued
    // in that order.
    prompts.answerText(folder.file(QStringLiteral("poster.jpg")));
    prompts.answerText(QStringLiteral("150"));
    step("actExportJpeg", "exported to JPEG at 150 dpi");
    bench::expect(window.pages().pageCount() == 1, QStringLiteral("the poster was not loaded"));
    bench::expect(output.runs().size() == 1 && QFileInfo(output.runs().first().pdf).size() > 0,
                  QStringLiteral("the poster was not printed"));
    const qint64 jpeg = QFileInfo(folder.file(QStringLiteral("poster.jpg"))).size();
    bench::expect(jpeg > 0, QStringLiteral("no JPEG written"));
    // The isEmpty test keeps first() from being called on an empty list when nothing was printed.
    out << "printed PDF " << (output.runs().isEmpty() ? 0 : QFileInfo(output.runs().first().pdf).size())
        << " bytes, JPEG " << jpeg << " bytes\n";
    bench::expectOnly(prompts);
    return bench::exitStatus();
}
