#pragma once
#include "platform/ReportPages.h"

#include <QList>
#include <QPageLayout>
#include <QSizeF>
#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QIODevice;
namespace Poppler {
class Document;
}

// A report saved earlier as a PDF file, read back for viewing, finding,
// printing and exporting like a prepared one.
class PdfReport final : public ReportPages {
public:
    // The largest picture one page is rendered into, in pixels each way.
    static constexpr int MaxPicturePixels = 8000;

    // Throws AppError with a message naming the file when it is not a
    // regular file holding a readable PDF with at least one page.
    static std::unique_ptr<PdfReport> load(const QString &path);
    ~PdfReport() override;

    QString path() const { return m_path; }
    // The loaded file's size in bytes.
    qint64 fileSize() const;
    // Copies the file as it was loaded, whatever has become of its name
    // since; step is told the bytes done and stops the copy by answering
    // false. It reads the file by position, never through the document, so
    // a thread may copy while another shows the pages.
    bool copyFile(QIODevice &to, const std::function<bool(qint64 done)> &step = {}) const;

    // A saved report cannot be laid out again: from now on every page is
    // scaled onto that paper, inside its margins, keeping its proportions.
    void setPaper(const QPageLayout &paper) { m_paper = paper; }

    int pageCount() const override;
    QPageLayout pageLayout(int index) const override;
    void paintPage(QPainter &painter, int index) const override;
    QList<ReportTextBox> pageText(int index) const override;

private:
    friend class PdfReportLoading;
    class File;
    PdfReport(const QString &path, std::unique_ptr<File> file, std::unique_ptr<Poppler::Document> document,
              QList<QSizeF> pageSizes);
    // Reads the file until stop is set, when it gives up.
    static std::unique_ptr<PdfReport> load(const QString &path, const std::shared_ptr<std::atomic<bool>> &stop);
    // Where a page of that size stands on its paper, in points.
    QRectF placeOnPaper(const QSizeF &pageSize) const;

    QString m_path;
    // Declared before the document, which reads from it until it is gone.
    std::unique_ptr<File> m_file;
    std::unique_ptr<Poppler::Document> m_document;
    // Each page's size in points, read while loading.
    QList<QSizeF> m_pageSizes;
    std::optional<QPageLayout> m_paper;
};

// A PDF report loaded on a thread of its own, so that a long or damaged file
// never holds the windows. The document is used by one thread at a time:
// the loading one, then the one that takes it.
class PdfReportLoading {
public:
    explicit PdfReportLoading(const QString &path);
    // A load still running is let go: it stops at its next read of the file
    // and what it made is dropped on its own thread.
    ~PdfReportLoading();
    PdfReportLoading(const PdfReportLoading &) = delete;
    PdfReportLoading &operator=(const PdfReportLoading &) = delete;

    // True once the load has ended; waits at most that long for it.
    bool wait(std::chrono::milliseconds most);
    // After wait() said so: the report, now this thread's; throws the
    // AppError of a file that is not a readable PDF.
    std::unique_ptr<PdfReport> take();

private:
    struct State;
    std::shared_ptr<State> m_state;
};
