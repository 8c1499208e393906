#pragma once
#include "platform/ReportPages.h"
#include "platform/ReportPaper.h"

#include <QList>
#include <QPageLayout>
#include <memory>
#include <vector>

class QPrinter;
class QTextDocument;
class ReportTemplate;
struct ReportData;

// The pages of a filled template, laid out once and painted on any printer.
// Each header row is one document: on roll paper one page, on A4 as many
// sheets as it needs.
class PreparedReport final : public ReportPages {
public:
    PreparedReport(const ReportTemplate &reportTemplate, const ReportData &data);
    ~PreparedReport() override;

    int pageCount() const override { return int(m_pages.size()); }
    // Roll paper: every page as long as the longest one.
    QPageLayout pageLayout() const { return m_layout; }
    QPageLayout pageLayout(int) const override { return m_layout; }
    void paintPage(QPainter &painter, int index) const override;
    QList<ReportTextBox> pageText(int index) const override;

    // Page indexes (from 0) for a print on that printer: its page range, and
    // its copies repeated here when the printer cannot make them itself.
    QList<int> printOrder(const QPrinter &printer) const;
    QList<int> allPages() const;
    // Paints those pages on a printer not yet started; false when it cannot start.
    bool paint(QPrinter &printer, const QList<int> &pages) const;

private:
    struct Page {
        QTextDocument *document;
        double top; // where the page begins in its document
    };
    std::vector<std::unique_ptr<QTextDocument>> m_documents;
    std::vector<Page> m_pages;
    double m_widthPx = 0;
    double m_heightPx = 0;
    QPageLayout m_layout;
};
