#pragma once
#include "platform/ReportPages.h"

#include <QPageLayout>
#include <QSizeF>
#include <QString>
#include <memory>
#include <optional>

class QFile;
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

    // A saved report cannot be laid out again: from now on every page is
    // scaled onto that paper, inside its margins, keeping its proportions.
    void setPaper(const QPageLayout &paper) { m_paper = paper; }

    int pageCount() const override;
    QPageLayout pageLayout(int index) const override;
    void paintPage(QPainter &painter, int index) const override;
    QList<ReportTextBox> pageText(int index) const override;

private:
    PdfReport(const QString &path, std::unique_ptr<QFile> file, std::unique_ptr<Poppler::Document> document);
    // Where a page of that size stands on its paper, in points.
    QRectF placeOnPaper(const QSizeF &pageSize) const;

    QString m_path;
    // Declared before the document, which reads from it until it is gone.
    std::unique_ptr<QFile> m_file;
    std::unique_ptr<Poppler::Document> m_document;
    std::optional<QPageLayout> m_paper;
};
