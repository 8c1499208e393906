#pragma once
#include <QList>
#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QPrinter;
class ReportPages;

// One output of a prepared report.
struct ReportRun {
    // The template as it was loaded ("report/sdg4em.html").
    QString templateFile;
    QPageLayout pageLayout;
    int pageCount = 0;
    // What the document is called (ReportName): the preview's title, the print job's name.
    QString documentName;
};

// Lays the report shown out again on the paper a page setup chose; the new
// pages, or null when it cannot be laid out again.
using ReportRelayout = std::function<const ReportPages *(const QPageLayout &)>;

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
    // Shows the pages in the modal preview window; print is what its print
    // button does, with the paper of its page setup, and relayout what its
    // page setup does to the pages.
    virtual void preview(const ReportRun &run, const ReportPages &pages,
                         const std::function<void(const QPageLayout &)> &print,
                         const ReportRelayout &relayout = {}) = 0;
    // The page setup dialog on that paper; empty when the user cancels.
    virtual std::optional<QPageLayout> pageSetup(const QPageLayout &layout) = 0;
};

// What a printer takes: any paper size, or only the sizes its driver lists.
struct PrinterPapers {
    QString printerName;
    bool takesAnySize = true;
    QList<QPageSize> sizes;
};

// The page layout a run prints with on that printer: its own when the
// printer takes it, else (listed sizes are upright; a landscape page takes
// one turned) the listed size nearest in width among those at
// least as wide, the shortest of them that holds the page (the longest when
// none does: the page then goes over several sheets). Throws AppError naming
// the printer and the paper when no listed size is wide enough.
QPageLayout paperForPrinter(const QPageLayout &wanted, const PrinterPapers &printer);

// The output in force: the system's print service unless a test installed another.
ReportOutput &reportOutput();
// Installs a replacement output (not owned); nullptr restores the system's.
void setReportOutput(ReportOutput *replacement);
