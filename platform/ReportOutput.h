#pragma once
#include <QList>
#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <functional>
#include <memory>

class QPrintPreviewDialog;
class QPrinter;

// One output of a prepared report.
struct ReportRun {
    // The template as it was loaded ("report/sdg4em.html").
    QString templateFile;
    QPageLayout pageLayout;
    int pageCount = 0;
};

// Every printer, printer dialog and preview window of the reports goes
// through this interface, so tests can print to PDF files and script the dialog.
class ReportOutput {
public:
    virtual ~ReportOutput() = default;
    // The system's default printer, set up for the run's paper. Throws
    // AppError when the system has no printer.
    virtual std::unique_ptr<QPrinter> defaultPrinter(const ReportRun &run) = 0;
    // The printer dialog (printer, pages, copies; one copy, all pages and
    // collate off to begin with); null when the user cancels.
    virtual std::unique_ptr<QPrinter> choosePrinter(const ReportRun &run) = 0;
    // Shows the pages in a modal preview window. paint draws them on the
    // window's printer; print is what its print button does, with the
    // paper the window shows.
    virtual void preview(const ReportRun &run, const std::function<void(QPrinter &)> &paint,
                         const std::function<void(const QPageLayout &)> &print) = 0;
};

// What a printer takes: any paper size, or only the sizes its driver lists.
struct PrinterPapers {
    QString printerName;
    bool takesAnySize = true;
    QList<QPageSize> sizes;
};

// The page layout a run prints with on that printer: its own when the
// printer takes it, else the listed size nearest in width among those at
// least as wide, the shortest of them that holds the page (the longest when
// none does: the page then goes over several sheets). Throws AppError naming
// the printer and the paper when no listed size is wide enough.
QPageLayout paperForPrinter(const QPageLayout &wanted, const PrinterPapers &printer);

// The output in force: the system's print service unless a test installed another.
ReportOutput &reportOutput();
// Installs a replacement output (not owned); nullptr restores the system's.
void setReportOutput(ReportOutput *replacement);

// Makes the print button of a preview dialog run print instead of Qt's own
// printer dialog; false when the dialog has no print button.
bool rewirePreviewPrintButton(QPrintPreviewDialog &dialog, const std::function<void()> &print);
