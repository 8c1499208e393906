// The preview window on a 10,000-line statement (186 A4 pages): how long
// until it shows its first page, and how long each step to the next page
// takes to paint, through all pages. With a file name as argument it also
// saves a picture of the window on a 120-line statement with a found text
// marked (run it on a screen, e.g. under xvfb-run, for the real window).
#include "platform/PreparedReport.h"
#include "platform/Report.h"
#include "platform/ReportPageView.h"
#include "platform/ReportPreviewWindow.h"
#include "support/RecordingReportOutput.h"
#include "support/StatementReportData.h"
#include "support/TempProgramFolder.h"

#include "BenchTiming.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTextStream>

namespace {

constexpr int Lines = 10000;
constexpr int Runs = 5;

void prepareStatement(Report &report, int lines)
{
    report.setDataSource(std::make_shared<FixedReportData>(statementReportData(lines)));
    report.loadFromFile(QStringLiteral("report/sdgck2w_dz"));
    report.prepare();
}

QString milliseconds(double s) { return QString::number(s * 1000, 'f', 1) + QStringLiteral(" ms"); }

void saveScreenshot(const QString &file)
{
    Report report;
    prepareStatement(report, 120);
    const PreparedReport &pages = *report.prepared();
    ReportPreviewWindow window(QStringLiteral("sdgck2w_dz"), pages, pages.pageLayout(), [](const QPageLayout &) {});
    window.resize(1000, 760);
    window.show();
    window.findChild<QAction *>(QStringLiteral("actFind"))->trigger();
    window.findText()->setText(statementLineNumber(70));
    window.findNext();
    QApplication::processEvents();
    window.grab().save(file);
}

} // namespace

int main(int argc, char **argv)
{
    const bool screenshot = argc > 1;
    if (!screenshot)
        bench::preferOffscreen();
    QApplication app(argc, argv);
    QTextStream out(stdout);
    TempProgramFolder folder;
    copyShippedTemplates(folder.path(), {QStringLiteral("sdgck2w_dz.html")});
    if (screenshot) {
        saveScreenshot(QString::fromLocal8Bit(argv[1]));
        out << "saved " << argv[1] << "\n";
        return 0;
    }

    Report report;
    prepareStatement(report, Lines);
    const PreparedReport &pages = *report.prepared();
    out << Lines << " lines, " << pages.pageCount() << " pages\n";

    bench::Timings open;
    bench::Timings step;
    int painted = 0;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        ReportPreviewWindow window(QStringLiteral("sdgck2w_dz"), pages, pages.pageLayout(),
                                   [](const QPageLayout &) {});
        window.show();
        window.pageView()->viewport()->grab();
        open.add(bench::secondsOf(timer));
        for (int page = 1; page < pages.pageCount(); ++page) {
            timer.restart();
            window.findChild<QAction *>(QStringLiteral("actNext"))->trigger();
            window.pageView()->viewport()->grab();
            step.add(bench::secondsOf(timer));
        }
        painted += window.pageView()->pagesPainted();
    }
    out << "open to the first page painted: " << open.summary() << "\n";
    out << "next page painted: median " << milliseconds(step.median()) << ", worst " << milliseconds(step.worst())
        << " over " << step.count() << " steps (" << painted << " pages painted)\n";
    return 0;
}
