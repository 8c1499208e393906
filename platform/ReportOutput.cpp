#include "platform/ReportOutput.h"

#include "platform/Errors.h"

#include <QAction>
#include <QApplication>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QToolBar>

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

    void preview(const ReportRun &run, const std::function<void(QPrinter &)> &paint,
                 const std::function<void(const QPageLayout &)> &print) override
    {
        QPrinter printer(QPrinter::HighResolution);
        setUpForRun(printer, run);
        QPrintPreviewDialog dialog(&printer, dialogParent());
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                         [&paint](QPrinter *shown) { paint(*shown); });
        rewirePreviewPrintButton(dialog, [&print, &printer] { print(printer.pageLayout()); });
        dialog.exec();
    }
};

SystemReportOutput systemOutput;
ReportOutput *current = &systemOutput;

} // namespace

ReportOutput &reportOutput() { return *current; }

void setReportOutput(ReportOutput *replacement) { current = replacement ? replacement : &systemOutput; }

bool rewirePreviewPrintButton(QPrintPreviewDialog &dialog, const std::function<void()> &print)
{
    // The print action carries neither a name nor a shortcut, and its text
    // is translated; what stays is its connection to the dialog's own print
    // step, which is then the one to undo.
    QAction *printAction = nullptr;
    const QList<QToolBar *> bars = dialog.findChildren<QToolBar *>();
    for (QToolBar *bar : bars)
        for (QAction *action : bar->actions())
            if (!printAction && QObject::disconnect(action, SIGNAL(triggered(bool)), &dialog, SLOT(_q_print())))
                printAction = action;
    if (!printAction) {
        // Qt versions without that step name: the print action ends the tool bar.
        for (QToolBar *bar : bars)
            for (QAction *action : bar->actions())
                if (!action->isSeparator() && action->isVisible())
                    printAction = action;
        if (!printAction)
            return false;
        QObject::disconnect(printAction, &QAction::triggered, &dialog, nullptr);
    }
    QObject::connect(printAction, &QAction::triggered, &dialog, [print] { print(); });
    return true;
}
