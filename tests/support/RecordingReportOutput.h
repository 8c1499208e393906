#pragma once
#include "platform/ReportOutput.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <optional>

class ReportPreviewWindow;

// Prints every run of the reports into its own PDF file in a temporary
// folder, answers the printer dialog from a script, and "shows" a preview by
// writing its pages into a PDF, pressing its print button when told to.
// Installs itself on construction and restores the system's output on destruction.
class RecordingReportOutput final : public ReportOutput {
public:
    struct Run {
        QString kind; // "preview" or "print"
        QString templateFile;
        // The document's name (the preview's title, the print job's name).
        QString documentName;
        bool dialogAsked = false;
        // The PDF written; empty when the dialog was cancelled.
        QString pdf;
    };

    RecordingReportOutput();
    ~RecordingReportOutput() override;

    // Answers for the printer dialog, taken in order. Pages count from 1; 0 means all.
    void answerPrintDialog(int copies = 1, int fromPage = 0, int toPage = 0);
    void cancelPrintDialog();
    // The next preview presses its print button once its pages are written.
    void pressPrintInNextPreview() { ++m_pressPrint; }
    // The next preview is the real window, handed to drive before it would
    // show (its dialogs still go through this output).
    void driveNextPreview(std::function<void(ReportPreviewWindow &)> drive) { m_drive = std::move(drive); }
    // The next printer handed out cannot start its print.
    void refuseNextPrint() { m_refuse = true; }
    // From now on the printers are this one, with the paper it takes.
    void useStandInPrinter(const PrinterPapers &papers) { m_standIn = papers; }

    const QList<Run> &runs() const { return m_runs; }
    // The runs that wrote a PDF (cancelled ones left out).
    QList<Run> printedRuns() const;
    int pendingAnswers() const { return int(m_answers.size()); }
    void clear() { m_runs.clear(); }

    std::unique_ptr<QPrinter> defaultPrinter(const ReportRun &run) override;
    std::unique_ptr<QPrinter> choosePrinter(const ReportRun &run) override;
    void preview(const ReportRun &run, const ReportPages &pages, const std::function<void(const QPageLayout &)> &print,
                 const ReportRelayout &relayout = {}) override;
    // The page setup dialog keeps the paper it was given unless told otherwise.
    std::optional<QPageLayout> pageSetup(const QPageLayout &layout) override;
    void answerPageSetup(const QPageLayout &layout) { m_pageSetup = layout; }
    void cancelPageSetup() { m_pageSetupCancelled = true; }

private:
    struct Answer {
        bool ok;
        int copies;
        int fromPage;
        int toPage;
    };
    std::unique_ptr<QPrinter> pdfPrinter(const ReportRun &run, Run &record, bool refuse);

    QTemporaryDir m_folder;
    QList<Run> m_runs;
    QList<Answer> m_answers;
    int m_pressPrint = 0;
    std::function<void(ReportPreviewWindow &)> m_drive;
    std::optional<QPageLayout> m_pageSetup;
    bool m_pageSetupCancelled = false;
    bool m_refuse = false;
    std::optional<PrinterPapers> m_standIn;
    int m_files = 0;
};

// Copies the shipped report templates into programFolder's "report/": the
// named ones, or every one when names is empty.
void copyShippedTemplates(const QString &programFolder, const QStringList &names = {});
