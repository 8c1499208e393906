#pragma once
#include "platform/ReportPages.h"

#include <QString>
#include <memory>

namespace Poppler {
class Document;
}

// A report saved earlier as a PDF file, read back for viewing, finding,
// printing and exporting like a prepared one.
class PdfReport final : public ReportPages {
public:
    // Throws AppError with a message naming the file when it is not a
    // readable PDF with at least one page.
    static std::unique_ptr<PdfReport> load(const QString &path);
    ~PdfReport() override;

    QString path() const { return m_path; }

    int pageCount() const override;
    QPageLayout pageLayout(int index) const override;
    void paintPage(QPainter &painter, int index) const override;
    QList<ReportTextBox> pageText(int index) const override;

private:
    PdfReport(const QString &path, std::unique_ptr<Poppler::Document> document);

    QString m_path;
    std::unique_ptr<Poppler::Document> m_document;
};
