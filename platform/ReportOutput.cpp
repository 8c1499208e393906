#include "platform/ReportOutput.h"

#include "platform/Errors.h"

#include "platform/ReportPreviewWindow.h"

#include <QApplication>
#include <QFileInfo>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

QWidget *dialogParent() { return QApplication::activeWindow(); }

void setUpForRun(QPrinter &printer, const ReportRun &run)
{
    printer.setPageLayout(run.pageLayout);
    printer.setDocName(run.templateFile);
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
        dialog.setMinMax(1, std::max(1, run.pageCount));
        if (dialog.exec() != QDialog::Accepted)
            return nullptr;
        return printer;
    }

    void preview(const ReportRun &run, const ReportPages &pages,
                 const std::function<void(const QPageLayout &)> &print) override
    {
        ReportPreviewWindow window(QFileInfo(run.templateFile).completeBaseName(), pages, run.pageLayout, print,
                                   dialogParent());
        window.exec();
    }

    std::optional<QPageLayout> pageSetup(const QPageLayout &layout) override
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageLayout(layout);
        QPageSetupDialog dialog(&printer, dialogParent());
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return printer.pageLayout();
    }
};

SystemReportOutput systemOutput;
ReportOutput *current = &systemOutput;

} // namespace

ReportOutput &reportOutput() { return *current; }

void setReportOutput(ReportOutput *replacement) { current = replacement ? replacement : &systemOutput; }
