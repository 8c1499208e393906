// The preview window on a 10,000-line statement with the system's slip
// numbers: how long until it shows its first page, how long each step to the
// next page takes to paint, through all pages; a page setup to A5, from the
// click to the first new page painted; a JPEG export at 600 dpi, how long a
// page takes, how long the window goes without painting and how soon "取消"
// ends it. With a file name as argument it only saves a picture of the
// window on a 120-line statement with a found text marked (run it on a
// screen, e.g. under xvfb-run, for the real window).
#include "platform/PreparedReport.h"
#include "platform/Report.h"
#include "platform/ReportPageView.h"
#include "platform/ReportPreviewWindow.h"
#include "support/RecordingReportOutput.h"
#include "support/ScriptedPrompts.h"
#include "support/StatementReportData.h"
#include "support/TempProgramFolder.h"

#include "BenchTiming.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextStream>
#include <QTimer>

namespace {

constexpr int Lines = 10000;
constexpr int Runs = 5;

// The system's slip numbers: the day and six digits, as NextDatedNumber gives them.
ReportData statementOfSlips(int lines)
{
    ReportData data = statementReportData(lines);
    for (int i = 0; i < lines; ++i)
        data.rows[0].details[i][QStringLiteral("ddbh")] = QStringLiteral("20261213%1").arg(i + 1, 6, 10, QLatin1Char('0'));
    return data;
}

void prepareStatement(Report &report, int lines)
{
    report.setDataSource(std::make_shared<FixedReportData>(statementOfSlips(lines)));
    report.loadFromFile(QStringLiteral("report/sdgck2w_dz"));
    report.prepare();
}

QString milliseconds(double s) { return QString::number(s * 1000, 'f', 1) + QStringLiteral(" ms"); }

QWidget *visibleProgress()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QLatin1String("ReportProgress") && widget->isVisible())
            return widget;
    return nullptr;
}

// Page setup to A5 on the prepared report: from the click to the first new page painted.
void timePageSetup(QTextStream &out, Report &report)
{
    RecordingReportOutput output;
    const QPageLayout a5(QPageSize(QPageSize::A5), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                         QPageLayout::Millimeter);
    bench::Timings setup;
    int a4Pages = 0;
    int a5Pages = 0;
    for (int run = 0; run < Runs; ++run) {
        report.prepare();
        a4Pages = report.prepared()->pageCount();
        ReportPreviewWindow window(report.documentName(), *report.prepared(), report.prepared()->pageLayout(),
                                   [](const QPageLayout &) {}, nullptr,
                                   [&report](const QPageLayout &layout) -> const ReportPages * {
                                       return report.relayout(layout);
                                   });
        window.show();
        window.pageView()->viewport()->grab();
        output.answerPageSetup(a5);
        QElapsedTimer timer;
        timer.start();
        window.findChild<QAction *>(QStringLiteral("actPageSetup"))->trigger();
        window.pageView()->viewport()->grab();
        setup.add(bench::secondsOf(timer));
        a5Pages = window.pages().pageCount();
        // A narrower paper may shrink the pages instead of adding some: the paper tells that it was laid out again.
        const bool onA5 = a5Pages > 0 && window.pages().pageLayout(0).pageSize().id() == QPageSize::A5;
        bench::expect(a4Pages > 0 && onA5,
                      QStringLiteral("page setup gave %1 pages, not on A5, from %2 on A4").arg(a5Pages).arg(a4Pages));
    }
    out << "page setup A4 (" << a4Pages << " pages) to A5 (" << a5Pages
        << " pages), laid out again and first page painted: " << setup.summary() << "\n";
}

// JPEG export at 600 dpi, stopped with "取消" once CancelAfter pages are done.
void timeJpegCancel(QTextStream &out, const ReportPages &pages, const QString &folder)
{
    constexpr int CancelAfter = 5;
    ScriptedPrompts prompts;
    bench::Timings perPage;
    bench::Timings latency;
    bench::Timings longestGap;
    for (int run = 0; run < 3; ++run) {
        ReportPreviewWindow window(QStringLiteral("对账单"), pages, pages.pageLayout(0), [](const QPageLayout &) {});
        window.show();
        prompts.answerText(QDir(folder).filePath(QStringLiteral("单%1").arg(run)));
        prompts.answerText(QStringLiteral("600"));
        QElapsedTimer started;
        QElapsedTimer sinceTick;
        QElapsedTimer sinceCancel;
        double gap = 0;
        QTimer tick;
        tick.setInterval(10);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            if (sinceTick.isValid())
                gap = std::max(gap, bench::secondsOf(sinceTick));
            sinceTick.start();
            QWidget *progress = visibleProgress();
            const QString wanted = QStringLiteral("已完成 %1 /").arg(CancelAfter);
            if (progress && !sinceCancel.isValid() && progress->findChild<QLabel *>()->text().contains(wanted)) {
                perPage.add(bench::secondsOf(started) / CancelAfter);
                sinceCancel.start();
                progress->findChild<QPushButton *>(QStringLiteral("cancel"))->click();
            }
        });
        tick.start();
        started.start();
        window.exportJpeg();
        latency.add(sinceCancel.isValid() ? bench::secondsOf(sinceCancel) : -1);
        longestGap.add(gap);
    }
    bench::expect(perPage.count() == 3 && latency.best() >= 0,
                  QStringLiteral("%1 of 3 JPEG exports reached page %2 and were cancelled").arg(perPage.count()).arg(CancelAfter));
    out << "JPEG export at 600 dpi of " << pages.pageCount() << " pages: a page " << perPage.summary() << "\n";
    out << "  from 取消 to the export ended (files removed): " << latency.summary() << "\n";
    out << "  longest time the window went without its events: " << longestGap.summary() << "\n";
}

void saveScreenshot(const QString &file)
{
    Report report;
    prepareStatement(report, 120);
    const PreparedReport &pages = *report.prepared();
    ReportPreviewWindow window(QStringLiteral("sdgck2w_dz"), pages, pages.pageLayout(), [](const QPageLayout &) {});
    window.resize(1000, 760);
    window.show();
    window.findChild<QAction *>(QStringLiteral("actFind"))->trigger();
    window.findText()->setText(QStringLiteral("20261213000070"));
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
    bench::expect(pages.pageCount() > 1 && step.count() == Runs * (pages.pageCount() - 1) && painted >= step.count(),
                  QStringLiteral("%1 pages painted in %2 steps over %3 pages").arg(painted).arg(step.count()).arg(pages.pageCount()));
    out << "open to the first page painted: " << open.summary() << "\n";
    out << "next page painted: median " << milliseconds(step.median()) << ", worst " << milliseconds(step.worst())
        << " over " << step.count() << " steps (" << painted << " pages painted)\n";
    timeJpegCancel(out, pages, folder.path());
    timePageSetup(out, report);
    return bench::exitStatus();
}
