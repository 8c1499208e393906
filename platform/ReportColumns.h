#pragma once
#include "platform/ReportTextCells.h"

#include <QList>
#include <QRectF>

// The columns of a page's table as the titles over it set them: each text
// of the table's lines lands under the title it stands under, whatever the
// other lines of the page hold. Texts that touch no title are placed by the
// texts they share a column's width with.
class ReportColumns {
public:
    // The cells of one printed line, left to right.
    using Line = QList<ReportTextCell>;
    // A table needs at least this many cells on one line.
    static constexpr int TableColumns = 3;

    // The page's lines, top to bottom; its fullest line (the first of them)
    // holds the titles.
    explicit ReportColumns(const QList<Line> &lines);

    // The titles' line; -1 when the page holds no table.
    qsizetype titlesLine() const { return m_titlesLine; }
    static bool isTableLine(const Line &line) { return line.size() > 1; }
    // The column of a text of a table line, from 0.
    int column(const QRectF &box) const;

private:
    struct Text {
        QRectF rect;
        int title; // -1 for a text under the titles
    };
    // Texts that overlap one another side by side: one column's.
    struct Block {
        QRectF span;
        QList<QRectF> texts;
        QList<int> titles;
        int column = -1;
        bool sharesEdge(double (QRectF::*edge)() const) const;
    };

    QList<int> titlesUnder(const QRectF &box) const;
    int nearestTitle(QList<int> among, const QRectF &box) const;
    void findBlocks(QList<Text> texts);
    int untitledColumn(qsizetype index) const;

    qsizetype m_titlesLine = -1;
    QList<QRectF> m_titles;
    QList<Block> m_blocks;
};
