/*
 * Groups a page's text boxes into cells and puts the cells in reading order. reportTextCells
 * merges every box that carries the same non-negative cell number into one ReportTextCell, in the
 * order the boxes arrive. A box with a negative number stands alone. Each line that addLine
 * appends records where its characters start in the joined text. places() uses that record to turn
 * a character range back into rectangles, giving each line's width out to its characters in
 * proportion to their width units.
 */
#include "platform/ReportTextCells.h"

#include <QHash>
#include <algorithm>

namespace {

// Chinese characters take about twice the width of digits and letters.
double widthUnits(QStringView text)
{
    // Characters at or above U+2E80 count 2 units and all others 1, so "中a1" is 4 units.
    double units = 0;
    for (const QChar c : text)
        units += c.unicode() >= 0x2E80 ? 2.0 : 1.0;
    return units;
}

bool isLatinLetter(QChar c) { return c.isLetter() && c.unicode() < 0x2E80; }

} // namespace

ReportTextCell::ReportTextCell(const ReportTextBox &firstLine) : m_band(firstLine.band) { addLine(firstLine); }

void ReportTextCell::addLine(const ReportTextBox &line)
{
    // Words a line end parted get their space back; a number or a Chinese
    // text broken at a line end reads on without one.
    if (!m_text.isEmpty() && !line.text.isEmpty() && isLatinLetter(m_text.back()) && isLatinLetter(line.text.front()))
        m_text += QLatin1Char(' ');
    // The start is taken after the optional space, so that space belongs to no line and places()
    // never gives it a box.
    m_lines.append({line.rect, m_text.size(), line.text.size()});
    m_text += line.text;
}

QRectF ReportTextCell::rect() const
{
    // It starts from a null rectangle, which united() passes over, so the result spans only the
    // lines' boxes.
    QRectF united;
    for (const Line &line : m_lines)
        united = united.united(line.rect);
    return united;
}

QList<QRectF> ReportTextCell::places(qsizetype from, qsizetype length) const
{
    QList<QRectF> places;
    const qsizetype to = from + length;
    for (const Line &line : m_lines) {
        const qsizetype start = std::max(from, line.start);
        const qsizetype end = std::min(to, line.start + line.length);
        if (start >= end)
            continue;
        const QStringView text = QStringView(m_text).mid(line.start, line.length);
        const double perUnit = line.rect.width() / std::max(1.0, widthUnits(text));
        const double left = line.rect.left() + perUnit * widthUnits(text.first(start - line.start));
        const double width = perUnit * widthUnits(text.mid(start - line.start, end - start));
        places.append(QRectF(left, line.rect.top(), width, line.rect.height()));
    }
    return places;
}

QList<ReportTextCell> reportTextCells(const QList<ReportTextBox> &boxes)
{
    QList<ReportTextCell> cells;
    cells.reserve(boxes.size());
    // This maps a cell number to that cell's index in cells, so later boxes of the same cell find
    // it.
    QHash<int, qsizetype> cellOf;
    for (const ReportTextBox &box : boxes) {
        if (box.cell >= 0) {
            const auto known = cellOf.constFind(box.cell);
            if (known != cellOf.cend()) {
                cells[*known].addLine(box);
                continue;
            }
            cellOf.insert(box.cell, cells.size());
        }
        cells.append(ReportTextCell(box));
    }
    // Two cells are on one line when each one's first-line centre lies within the other's top and
    // bottom. Boxes spanning 10–30 and 12–32 have centres 20 and 22, so they are on one line and
    // are ordered by left edge. stable_sort keeps the box order for cells that compare equal.
    std::stable_sort(cells.begin(), cells.end(), [](const ReportTextCell &a, const ReportTextCell &b) {
        const QRectF x = a.firstLine();
        const QRectF y = b.firstLine();
        const bool sameLine = x.center().y() <= y.bottom() && y.center().y() >= x.top();
        return sameLine ? x.left() < y.left() : x.top() < y.top();
    });
    return cells;
}
