#pragma once
#include <QList>
#include <QPageLayout>
#include <QRectF>
#include <QString>

class QPainter;

// One run of text on a page as it prints: a line of a paragraph or of a
// table cell, with its box in points (1/72 inch) from the page's top-left
// corner.
struct ReportTextBox {
    // Page bands repeat on every sheet; the body is the report's own.
    enum class Band { Body, PageHeader, PageFooter };

    QRectF rect;
    QString text;
    // The lines of one table cell or paragraph share a number on their page,
    // in the order they are read; -1 for a run that stands alone.
    int cell = -1;
    Band band = Band::Body;
};

// The pages a preview window shows, searches, saves and exports: a prepared
// report or a report loaded from a saved file. Pages count from 0.
class ReportPages {
public:
    virtual ~ReportPages() = default;

    virtual int pageCount() const = 0;
    // The paper of that page.
    virtual QPageLayout pageLayout(int index) const = 0;
    // Paints the page as it prints, with the painter's origin at the page's
    // top-left corner and one unit a point (1/72 inch) of paper.
    virtual void paintPage(QPainter &painter, int index) const = 0;
    // The page's text, in reading order (top to bottom, left to right).
    virtual QList<ReportTextBox> pageText(int index) const = 0;
};
