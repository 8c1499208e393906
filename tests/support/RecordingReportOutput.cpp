/*
 * Stands in for report output: each printer handed out writes a numbered PDF in a temporary
 * folder, printer dialogs are answered from a queue, and previews either save their pages as PDF
 * or hand a real window to a test callback. Each printer or preview request appends a Run;
 * one-shot settings are cleared with std::exchange as they are used.
 */
#include "support/RecordingReportOutput.h"

#include "platform/ReportFiles.h"
#include "platform/ReportPreviewWindow.h"

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QtTest>
#include <utility>

RecordingReportOutput::RecordingReportOutput() { setReportOutput(this); }

RecordingReportOutput::~RecordingReportOutput() { setReportOutput(nullptr); }

void RecordingReportOutput::answerPrintDialog(int copies, int fromPage, int toPage)
{
    m_answers.append({true, copies, fromPage, toPage});
}

void RecordingReportOutput::cancelPrintDialog() { m_answers.append({false, 0, 0, 0}); }

QList<RecordingReportOutput::Run> RecordingReportOutput::printedRuns() const
{
    QList<Run> printed;
    for (const Run &run : m_runs)
        if (!run.pdf.isEmpty())
            printed << run;
    return printed;
}

std::unique_ptr<QPrinter> RecordingReportOutput::pdfPrinter(const ReportRun &run, Run &record, bool refuse)
{
    const QPageLayout layout = m_standIn ? paperForPrinter(run.pageLayout, *m_standIn) : run.pageLayout;
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setPageLayout(layout);
    // One uncollated copy, so each page appears once; choosePrinter may then raise the copy count.
    printer->setCopyCount(1);
    printer->setCollateCopies(false);
    // m_files is shared with previews, so names never repeat: the third file is run-003.pdf.
    const QString name = QStringLiteral("run-%1.pdf").arg(++m_files, 3, 10, QLatin1Char('0'));
    // A printer that cannot start: its file lies in a folder that does not exist.
    record.pdf = refuse ? m_folder.filePath(QStringLiteral("missing/") + name) : m_folder.filePath(name);
    printer->setOutputFileName(record.pdf);
    return printer;
}

std::unique_ptr<QPrinter> RecordingReportOutput::defaultPrinter(const ReportRun &run)
{
    Run record{QStringLiteral("print"), run.templateFile, run.documentName, false, {}};
    auto printer = pdfPrinter(run, record, std::exchange(m_refuse, false));
    m_runs << record;
    return printer;
}

std::unique_ptr<QPrinter> RecordingReportOutput::choosePrinter(const ReportRun &run)
{
    Run record{QStringLiteral("print"), run.templateFile, run.documentName, true, {}};
    // With no queued answer the test fails and the run is recorded without a PDF, as a cancel is.
    if (m_answers.isEmpty()) {
        QTest::qFail("the printer dialog was shown without a scripted answer", __FILE__, __LINE__);
        m_runs << record;
        return nullptr;
    }
    const Answer answer = m_answers.takeFirst();
    if (!answer.ok) {
        m_runs << record;
        return nullptr;
    }
    auto printer = pdfPrinter(run, record, std::exchange(m_refuse, false));
    printer->setCopyCount(answer.copies);
    // fromPage 0 keeps the whole document; answerPrintDialog(2, 3, 4) prints pages 3 to 4 in two
    // copies.
    if (answer.fromPage > 0) {
        printer->setPrintRange(QPrinter::PageRange);
        printer->setFromTo(answer.fromPage, answer.toPage);
    }
    m_runs << record;
    return printer;
}

void RecordingReportOutput::preview(const ReportRun &run, const ReportPages &pages,
                                    const std::function<void(const QPageLayout &)> &print, const ReportRelayout &relayout)
{
    if (m_drive) {
        m_runs << Run{QStringLiteral("preview"), run.templateFile, run.documentName, false, {}};
        ReportPreviewWindow window(run.documentName, pages, run.pageLayout, print, nullptr, relayout);
        // m_drive is emptied before drive runs, so it serves one preview only.
        std::exchange(m_drive, {})(window);
        return;
    }
    Run record{QStringLiteral("preview"), run.templateFile, run.documentName, false, {}};
    record.pdf = m_folder.filePath(QStringLiteral("run-%1.pdf").arg(++m_files, 3, 10, QLatin1Char('0')));
    m_runs << record;
    saveReportPdf(pages, record.pdf);
    // Each preview uses up one pending print press, with the run's own layout.
    if (m_pressPrint > 0) {
        --m_pressPrint;
        print(run.pageLayout);
    }
}

std::optional<QPageLayout> RecordingReportOutput::pageSetup(const QPageLayout &layout)
{
    if (std::exchange(m_pageSetupCancelled, false))
        return std::nullopt;
    return std::exchange(m_pageSetup, std::nullopt).value_or(layout);
}

void copyShippedTemplates(const QString &programFolder, const QStringList &names)
{
    const QDir shipped(QStringLiteral(KQR_SOURCE_DIR "/resources/report"));
    const QDir target(QDir(programFolder).filePath(QStringLiteral("report")));
    QDir().mkpath(target.path());
    const QStringList copied =
        names.isEmpty() ? shipped.entryList({QStringLiteral("*.html")}, QDir::Files) : names;
    for (const QString &name : copied)
        QFile::copy(shipped.filePath(name), target.filePath(name));
}
