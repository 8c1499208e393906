#include "platform/ReportSheet.h"

#include "platform/ReportPages.h"

#include <QRegularExpression>
#include <algorithm>

namespace {

ReportSheetWriter &installedWriter()
{
    static ReportSheetWriter writer;
    return writer;
}

using Line = QList<ReportTextBox>;

// Boxes whose middles lie within one another's height print on one line.
QList<Line> printedLines(QList<ReportTextBox> boxes)
{
    std::stable_sort(boxes.begin(), boxes.end(),
                     [](const ReportTextBox &a, const ReportTextBox &b) { return a.rect.center().y() < b.rect.center().y(); });
    QList<Line> lines;
    for (const ReportTextBox &box : boxes) {
        if (!lines.isEmpty()) {
            const QRectF &first = lines.last().first().rect;
            if (box.rect.center().y() <= first.bottom() && first.center().y() >= box.rect.top()) {
                lines.last() << box;
                continue;
            }
        }
        lines << Line{box};
    }
    for (Line &line : lines)
        std::sort(line.begin(), line.end(),
                  [](const ReportTextBox &a, const ReportTextBox &b) { return a.rect.left() < b.rect.left(); });
    return lines;
}

// A table needs at least this many cells on one line.
constexpr int TableColumns = 3;

// The cells of the page's table as its fullest line holds them, the last
// such line (a detail row rather than the titles above it); none when no
// line has the cells of a table.
QList<QRectF> columnCells(const QList<Line> &lines)
{
    const Line *fullest = nullptr;
    for (const Line &line : lines)
        if (!fullest || line.size() >= fullest->size())
            fullest = &line;
    QList<QRectF> cells;
    if (fullest && fullest->size() >= TableColumns)
        for (const ReportTextBox &box : *fullest)
            cells << box.rect;
    return cells;
}

// A text sits in the column whose cell it shares an edge or a middle with:
// left-aligned texts start where the column's do, numbers end where its
// numbers end, titles are centred over them.
int nearestColumn(const QList<QRectF> &cells, const QRectF &box)
{
    const auto distance = [&box](const QRectF &cell) {
        return std::min({std::abs(cell.left() - box.left()), std::abs(cell.right() - box.right()),
                         std::abs(cell.center().x() - box.center().x())});
    };
    int best = 0;
    for (int i = 1; i < cells.size(); ++i)
        if (distance(cells.at(i)) < distance(cells.at(best)))
            best = i;
    return best;
}

// Amounts and counts become numbers; document numbers, dates and codes
// (leading zeros, long digit runs) stay text.
QVariant cellValue(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^-?(0|[1-9]\\d{0,8})(\\.\\d{1,6})?$|^-?[1-9]\\d{0,14}\\.\\d{1,6}$"));
    const QString trimmed = text.trimmed();
    if (number.match(trimmed).hasMatch())
        return trimmed.toDouble();
    return text;
}

QList<QVariant> sheetRow(const Line &line, const QList<QRectF> &cells)
{
    QList<QVariant> row;
    const bool inTable = !cells.isEmpty() && line.size() > 1;
    int last = -1;
    for (int i = 0; i < line.size(); ++i) {
        const ReportTextBox &box = line.at(i);
        // A cell never lands left of the one before it on the line; two runs
        // in one column share its cell.
        const int column = std::max(inTable ? nearestColumn(cells, box.rect) : i, last);
        if (column == last) {
            row[column] = row.at(column).toString() + QLatin1Char(' ') + box.text;
            continue;
        }
        while (row.size() <= column)
            row << QVariant();
        row[column] = cellValue(box.text);
        last = column;
    }
    return row;
}

} // namespace

ReportSheet reportSheet(const ReportPages &pages)
{
    ReportSheet sheet;
    for (int page = 0; page < pages.pageCount(); ++page) {
        const QList<Line> lines = printedLines(pages.pageText(page));
        const QList<QRectF> cells = columnCells(lines);
        for (const Line &line : lines)
            sheet.rows << sheetRow(line, cells);
    }
    return sheet;
}

void setReportSheetWriter(ReportSheetWriter writer) { installedWriter() = std::move(writer); }

const ReportSheetWriter &reportSheetWriter() { return installedWriter(); }
