// The preview window's find and Excel export on a 10,000-line statement with
// the system's own slip numbers (2,000 slips of five lines in a month), long
// goods names and remarks: finding the last slip's number from page 1 (every
// page searched), and the whole export (the sheet by bands and the file
// written); then the same statement saved as PDF and loaded again: its
// sheet by position and its whole export.
#include "core/ReportSheetXls.h"
#include "platform/FolderOpener.h"
#include "platform/PreparedReport.h"
#include "platform/ReportPages.h"
#include "platform/Report.h"
#include "platform/ReportPageView.h"
#include "platform/ReportPreviewWindow.h"
#include "platform/ReportSheet.h"
#include "support/RecordingReportOutput.h"
#include "support/ScriptedPrompts.h"
#include "support/ShopStatementData.h"
#include "support/StatementReportData.h"
#include "support/TempProgramFolder.h"

#include "BenchPrompts.h"
#include "BenchTiming.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QTextStream>

namespace {

constexpr int Lines = 10000;
// A month of slips of five lines each.
constexpr int LinesPerSlip = 5;
constexpr int SlipsPerDay = 67;
constexpr int Runs = 5;

} // namespace

int main(int argc, char **argv)
{
    bench::preferOffscreen();
    QApplication app(argc, argv);
    QTextStream out(stdout);
    QElapsedTimer numbering;
    numbering.start();
    const QStringList slips = systemSlipNumbers(Lines / LinesPerSlip, SlipsPerDay);
    out << slips.size() << " slip numbers (" << slips.first() << " … " << slips.last() << ") in "
        << QString::number(bench::secondsOf(numbering), 'f', 1) << " s\n";
    QStringList numbers;
    for (const QString &slip : slips)
        for (int line = 0; line < LinesPerSlip; ++line)
            numbers << slip;

    TempProgramFolder folder;
    copyShippedTemplates(folder.path(), {QStringLiteral("sdgck2w_dz.html")});
    installReportSheetWriter();
    setFileOpener([](const QString &) { return true; });
    Report report;
    report.setDataSource(std::make_shared<FixedReportData>(shopStatementData(numbers)));
    report.loadFromFile(QStringLiteral("report/sdgck2w_dz"));
    report.prepare();
    const PreparedReport &pages = *report.prepared();
    out << Lines << " lines, " << pages.pageCount() << " pages\n";
    bench::expect(pages.pageCount() > 0, QStringLiteral("the statement was laid out on no page"));

    ScriptedPrompts prompts;
    ReportPreviewWindow window(QStringLiteral("sdgck2w_dz"), pages, pages.pageLayout(), [](const QPageLayout &) {});
    window.findChild<QAction *>(QStringLiteral("actFind"))->trigger();
    window.findText()->setText(numbers.last());
    const bench::Timings find = bench::timeRuns(
        Runs, [&] { window.findNext(); }, [&] { window.findChild<QAction *>(QStringLiteral("actFirst"))->trigger(); });
    const int foundOn = window.pageView()->markedPage() + 1;
    bench::expect(foundOn > 0, QStringLiteral("the last slip number was not found"));
    out << "find the last slip number from page 1 (found on page " << foundOn << " of " << pages.pageCount()
        << "): " << find.summary() << "\n";

    const bench::Timings sheet = bench::timeRuns(Runs, [&] { reportSheet(pages); });
    out << "sheet by bands: " << sheet.summary() << "\n";
    bench::FreshFiles files(folder.file(QStringLiteral("对账单%1.xls")));
    const bench::Timings exported =
        bench::timeRuns(Runs, [&] { window.exportExcel(); }, [&] { prompts.answerText(files.next()); });
    out << "Excel export of " << pages.pageCount() << " pages, " << Runs << " files of " << files.sizes() << ": "
        << exported.summary() << "\n";

    // The statement saved and loaded again: its cells read by where they stand.
    const QString saved = folder.file(QStringLiteral("对账单.pdf"));
    prompts.answerText(saved);
    window.findChild<QAction *>(QStringLiteral("actSave"))->trigger();
    prompts.answerText(saved);
    window.findChild<QAction *>(QStringLiteral("actLoad"))->trigger();
    bench::expect(window.showsLoadedFile(), QStringLiteral("the saved statement did not load"));
    const ReportPages &loaded = window.pages();
    qsizetype loadedRows = 0;
    const bench::Timings loadedSheet = bench::timeRuns(Runs, [&] { loadedRows = reportSheet(loaded).rows.size(); });
    out << "loaded PDF of " << loaded.pageCount() << " pages, sheet by position (" << loadedRows
        << " rows): " << loadedSheet.summary() << "\n";
    bench::FreshFiles loadedFiles(folder.file(QStringLiteral("对账单_读回%1.xls")));
    const bench::Timings loadedExport =
        bench::timeRuns(Runs, [&] { window.exportExcel(); }, [&] { prompts.answerText(loadedFiles.next()); });
    out << "Excel export of the loaded PDF, " << Runs << " files of " << loadedFiles.sizes() << ": "
        << loadedExport.summary() << "\n";
    bench::expectOnly(prompts);
    return bench::exitStatus();
}
