#pragma once
#include "platform/ReportPages.h"

#include <QList>
#include <QRectF>
#include <QString>

// What one table cell or paragraph of a page says, whatever its line breaks:
// its lines' texts joined, with the boxes they print in.
class ReportTextCell {
public:
    explicit ReportTextCell(const ReportTextBox &firstLine);
    void addLine(const ReportTextBox &line);

    const QString &text() const { return m_text; }
    ReportTextBox::Band band() const { return m_band; }
    // The box of its first line, which a row of cells shares.
    QRectF firstLine() const { return m_lines.first().rect; }
    QRectF rect() const;
    // Where the characters [from, from + length) of text() print: a part of
    // every line they reach.
    QList<QRectF> places(qsizetype from, qsizetype length) const;

private:
    struct Line {
        QRectF rect;
        qsizetype start;
        qsizetype length;
    };
    QString m_text;
    ReportTextBox::Band m_band;
    QList<Line> m_lines;
};

// The cells of a page's text boxes, in reading order (top to bottom, then
// left to right by their first lines).
QList<ReportTextCell> reportTextCells(const QList<ReportTextBox> &boxes);
