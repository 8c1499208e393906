#pragma once
#include "platform/ReportFiles.h"
#include "platform/ReportPages.h"
#include "platform/ReportPaper.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPageLayout>
#include <QStringList>
#include <QTextOption>
#include <functional>
#include <memory>
#include <vector>

class QPrinter;
class QTextDocument;
class QTextLayout;
class QThread;
class ReportTemplate;
struct ReportData;

// The pages of a filled template. Each band is laid out once and placed on
// the pages by its height: on A4 the page bands repeat on every sheet and a
// detail row never splits; on roll paper each header row is one page, as
// long as its content (every page as long as the longest one).
class PreparedReport final : public ReportPages {
public:
    // progress hears the number of pages laid out so far; it may be called
    // on the thread that prepares.
    PreparedReport(const ReportTemplate &reportTemplate, const ReportData &data,
                   const std::function<void(int)> &progress = {});
    // Laid out on another paper than the template's, as a page setup chose it.
    PreparedReport(const ReportTemplate &reportTemplate, const ReportData &data, const ReportPaper &paper,
                   const std::function<void(int)> &progress = {});
    ~PreparedReport() override;

    int pageCount() const override { return int(m_pages.size()); }
    QPageLayout pageLayout(int) const override { return m_layout; }
    void paintPage(QPainter &painter, int index) const override;
    QList<ReportTextBox> pageText(int index) const override;

    // The paper of every page.
    QPageLayout pageLayout() const { return m_layout; }

    // Page indexes (from 0) for a print on that printer: its page range, and
    // its copies repeated here when the printer cannot make them itself.
    QList<int> printOrder(const QPrinter &printer) const;
    QList<int> allPages() const;
    // Paints those pages on a printer not yet started, a page over several
    // sheets when the printer's paper is shorter. step hears the pages done
    // and stops the print (it is aborted) by answering false.
    ReportPrintResult paint(QPrinter &printer, const QList<int> &pages, const ReportPageStep &step = {}) const;

    // Hands the laid-out pages to the thread that will paint them.
    void moveToThread(QThread *thread);

private:
    // One band on a page: a slice of a document, or a detail row laid out cell by cell.
    struct Item {
        double y = 0;
        double height = 0;
        int document = -1;
        double documentTop = 0;
        int row = -1;
        ReportTextBox::Band band = ReportTextBox::Band::Body;
    };
    struct Page {
        std::vector<Item> items;
    };
    // The cells of a detail band that is one table row of text.
    struct CellShape {
        double x = 0;
        double width = 0;
        double extra = 0; // what the cell adds to its text's height
        QFont font;
        double pointSize = 0;
        // Text wider than the cell is drawn smaller, on one line where it can,
        // in one of these fonts (made once, from the smallest size up).
        bool shrink = false;
        std::vector<QFont> smallerFonts;
        QTextOption option;
        QColor color;
    };
    struct RowShape {
        std::vector<CellShape> cells;
        double top = 0;    // from the row's top to its text
        double bottom = 0; // below the tallest cell
    };
    // A line of a cell's text as laid out, in px from the row's text top.
    struct TextRowLine {
        int cell;
        int start;
        int length;
        float x, y, width, height;
    };
    struct TextRow {
        QStringList texts;
        double height = 0;
        // Kept from the layout that measured the row, so that its text is
        // found and exported without laying it out again.
        std::vector<TextRowLine> lines;
    };
    class Builder;

    static std::unique_ptr<QTextDocument> makeDocument(const QString &html, const QHash<QString, QImage> &images,
                                                       double width, double sliceHeight = 0);
    int addDocument(const QString &html, const QHash<QString, QImage> &images, double sliceHeight = 0);
    double documentHeight(int document) const;
    // The width the content takes, in layout pixels.
    double widestContent() const;
    bool takeRowShape(const QTextDocument &reference, const ReportTemplate &reportTemplate);
    // The cell's text laid out, its height; narrowing hears how much narrower
    // than laid out it is drawn (1: as laid out).
    static double layOutTextCell(QTextLayout &layout, const CellShape &cell, double &narrowing);
    static double shrinkToCell(QTextLayout &layout, const CellShape &cell, double &narrowing);
    double textRowHeight(const QStringList &texts, std::vector<TextRowLine> *lines = nullptr) const;
    void paintContent(QPainter &painter, int index) const;
    void paintTextRow(QPainter &painter, const TextRow &row, double y) const;

    std::vector<std::unique_ptr<QTextDocument>> m_documents;
    std::vector<TextRow> m_rows;
    RowShape m_rowShape;
    std::vector<Page> m_pages;
    double m_widthPx = 0;
    double m_heightPx = 0;
    // Paper per layout pixel: below 1 when the content needed more width than
    // the paper has and the pages are shrunk to fit it.
    double m_scale = 1;
    QPageLayout m_layout;
};
