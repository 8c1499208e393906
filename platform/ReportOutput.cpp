/*
 * Implements ReportOutput with the system's print service: printers come from the system default
 * or a print dialog and are set up for the run's paper, job name, one copy and all pages, while
 * previews and page setups run as modal dialogs over the active window. A file-scope pointer holds
 * the output in force; it starts at the single system instance and setReportOutput swaps it.
 * fitPaper keeps the run's own layout when the printer accepts it at that size, and otherwise asks
 * paperForPrinter for a size from the driver's list.
 */
#include "platform/ReportOutput.h"

#include "platform/Errors.h"

#include "platform/ReportPreviewWindow.h"

#include <QApplication>
#include <QFileInfo>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <cmath>
#include <optional>

namespace {

// The active window may be null, and the dialogs then open without a parent.
QWidget *dialogParent() { return QApplication::activeWindow(); }

bool sameSize(const QPageLayout &a, const QPageLayout &b)
{
    const QSizeF x = a.fullRect(QPageLayout::Millimeter).size();
    const QSizeF y = b.fullRect(QPageLayout::Millimeter).size();
    // Sizes within 0.5 mm of each other in both directions count as the same, so a driver that
    // rounds 210 mm to 210.3 mm still keeps the wanted paper.
    return std::abs(x.width() - y.width()) < 0.5 && std::abs(x.height() - y.height()) < 0.5;
}

// Many receipt-printer drivers list fixed sizes only and refuse any other.
void fitPaper(QPrinter &printer, const QPageLayout &wanted)
{
    // Both conditions matter: the printer may refuse the layout outright, or accept it and quietly
    // change the size. takesAnySize is false in the fallback so paperForPrinter searches the
    // listed sizes, and it throws AppError when none is wide enough.
    if (printer.setPageLayout(wanted) && sameSize(printer.pageLayout(), wanted))
        return;
    const QPrinterInfo info(printer);
    const PrinterPapers papers{printer.printerName(), false, info.supportedPageSizes()};
    printer.setPageLayout(paperForPrinter(wanted, papers));
}

void setUpForRun(QPrinter &printer, const ReportRun &run)
{
    fitPaper(printer, run.pageLayout);
    // A run with no document name falls back to the template's path as the job name.
    printer.setDocName(run.documentName.isEmpty() ? run.templateFile : run.documentName);
    // Copies, collation and range start reset, so the dialog opens on one copy of all pages with
    // collate off.
    printer.setCopyCount(1);
    printer.setCollateCopies(false);
    printer.setPrintRange(QPrinter::AllPages);
}

class SystemReportOutput final : public ReportOutput {
public:
    std::unique_ptr<QPrinter> defaultPrinter(const ReportRun &run) override
    {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (info.isNull())
            throw AppError(QStringLiteral("没有安装打印机，无法打印！"));
        auto printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
        setUpForRun(*printer, run);
        return printer;
    }

    std::unique_ptr<QPrinter> choosePrinter(const ReportRun &run) override
    {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        setUpForRun(*printer, run);
        QPrintDialog dialog(printer.get(), dialogParent());
        dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange |
                          QAbstractPrintDialog::PrintCollateCopies | QAbstractPrintDialog::PrintShowPageSize);
        // The page range the dialog accepts is 1 to the page count, and at least 1 so the range
        // stays valid for a run with no pages.
        dialog.setMinMax(1, std::max(1, run.pageCount));
        if (dialog.exec() != QDialog::Accepted)
            return nullptr;
        // The user may have chosen another printer.
        fitPaper(*printer, run.pageLayout);
        return printer;
    }

    void preview(const ReportRun &run, const ReportPages &pages, const std::function<void(const QPageLayout &)> &print,
                 const ReportRelayout &relayout) override
    {
        // The title falls back to the template's base name, "sdg4em" for "report/sdg4em.html".
        const QString title =
            run.documentName.isEmpty() ? QFileInfo(run.templateFile).completeBaseName() : run.documentName;
        ReportPreviewWindow window(title, pages, run.pageLayout, print, dialogParent(), relayout);
        window.exec();
    }

    std::optional<QPageLayout> pageSetup(const QPageLayout &layout) override
    {
        // The printer only carries the layout through the dialog; the layout it holds afterwards
        // is returned and the printer is discarded.
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageLayout(layout);
        QPageSetupDialog dialog(&printer, dialogParent());
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return printer.pageLayout();
    }
};

SystemReportOutput systemOutput;
// current is never null, since setReportOutput maps nullptr back to the system instance.
ReportOutput *current = &systemOutput;

} // namespace

QPageLayout paperForPrinter(const QPageLayout &wanted, const PrinterPapers &printer)
{
    if (printer.takesAnySize)
        return wanted;
    // Paper is listed upright; a landscape page takes it turned.
    const QSizeF need = wanted.pageSize().size(QPageSize::Millimeter);
    // Every width and height comparison below allows this 0.5 mm of slack.
    constexpr double Slack = 0.5;
    std::optional<QSizeF> chosen;
    std::optional<QPageSize> chosenSize;
    // Roll paper has a size of its own; a page setup's sheet is a standard one.
    const bool wantsSheet = wanted.pageSize().id() != QPageSize::Custom;
    for (const QPageSize &size : printer.sizes) {
        const QSizeF mm = size.size(QPageSize::Millimeter);
        if (mm.width() < need.width() - Slack)
            continue;
        // A slip never comes out on a sheet of office paper.
        if (!wantsSheet && size.isEquivalentTo(QPageSize(QPageSize::A4)))
            continue;
        // Worked case for a page needing 80 x 200 mm, with 80 x 150, 80 x 297 and 110 x 400
        // listed: 110 is at least Slack wider than 80, so the narrower sizes win. Of the two 80 mm
        // sizes, only 80 x 297 holds 200 mm, so it is chosen. Between two sizes that both hold the
        // page the shorter wins; between two that do not, the longer wins.
        const auto better = [&] {
            if (!chosen)
                return true;
            if (std::abs(mm.width() - chosen->width()) >= Slack)
                return mm.width() < chosen->width();
            const bool holds = mm.height() >= need.height() - Slack;
            const bool chosenHolds = chosen->height() >= need.height() - Slack;
            if (holds != chosenHolds)
                return holds;
            return holds ? mm.height() < chosen->height() : mm.height() > chosen->height();
        };
        if (better()) {
            chosen = mm;
            chosenSize = size;
        }
    }
    if (!chosenSize) {
        // The error names the paper by its size name, or by its width rounded to millimetres
        // ("80mm") when the size has no name.
        const QString paper = wanted.pageSize().name().isEmpty()
                                  ? QStringLiteral("%1mm").arg(qRound(need.width()))
                                  : wanted.pageSize().name();
        throw AppError(QStringLiteral("打印机“%1”不支持%2纸张，请换一台打印机，或在打印机设置里添加这种纸张。")
                           .arg(printer.printerName, paper));
    }
    // Only the paper changes; the wanted orientation and its margins in millimetres are kept.
    return QPageLayout(*chosenSize, wanted.orientation(), wanted.margins(QPageLayout::Millimeter),
                       QPageLayout::Millimeter);
}

ReportOutput &reportOutput() { return *current; }

void setReportOutput(ReportOutput *replacement) { current = replacement ? replacement : &systemOutput; }
