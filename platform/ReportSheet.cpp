#include "platform/ReportSheet.h"

#include "platform/ReportColumns.h"
#include "platform/ReportPages.h"
#include "platform/ReportTextCells.h"

#include <QRegularExpression>
#include <algorithm>

namespace {

ReportSheetWriter &installedWriter()
{
    static ReportSheetWriter writer;
    return writer;
}

using Line = ReportColumns::Line;

// Cells whose first lines' middles lie within one another's height print on one line.
QList<Line> printedLines(const QList<ReportTextCell> &cells)
{
    QList<Line> lines;
    for (const ReportTextCell &cell : cells) {
        if (!lines.isEmpty()) {
            const QRectF first = lines.last().first().firstLine();
            const QRectF mine = cell.firstLine();
            if (mine.center().y() <= first.bottom() && first.center().y() >= mine.top()) {
                lines.last() << cell;
                continue;
            }
        }
        lines << Line{cell};
    }
    for (Line &line : lines)
        std::stable_sort(line.begin(), line.end(), [](const ReportTextCell &a, const ReportTextCell &b) {
            return a.rect().left() < b.rect().left();
        });
    return lines;
}

using Row = QList<QVariant>;

// Lines of the table put each text under its title; any other line fills
// cells from the left.
Row sheetRow(const Line &line, const ReportColumns *columns)
{
    Row row;
    int last = -1;
    for (int i = 0; i < line.size(); ++i) {
        const ReportTextCell &cell = line.at(i);
        // A cell never lands left of the one before it on the line; two texts
        // in one column share its cell.
        const int column = std::max(columns ? columns->column(cell.rect()) : i, last);
        const QString text = cell.text().trimmed();
        if (column == last) {
            row[column] = row.at(column).toString() + QLatin1Char(' ') + text;
            continue;
        }
        while (row.size() <= column)
            row << QVariant();
        row[column] = text;
        last = column;
    }
    return row;
}

// Amounts and counts are numbers; document numbers, dates and codes
// (leading zeros, long digit runs) are not.
bool isNumber(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^-?(0|[1-9]\\d{0,8})(\\.\\d{1,6})?$|^-?[1-9]\\d{0,14}\\.\\d{1,6}$"));
    return number.match(text.trimmed()).hasMatch();
}

qsizetype filledCells(const Row &row)
{
    return std::count_if(row.cbegin(), row.cend(), [](const QVariant &cell) { return !cell.isNull(); });
}

// A column under the titles of a table holds numbers when every value of its
// rows is one: a code column keeps "12345" as text beside "00123". Lines of a
// single text (headings, notes, page numbers) and sheet heads repeated on
// later pages decide nothing. A sheet without titles keeps numbers where
// each text is one.
void typeColumns(QList<Row> &rows)
{
    qsizetype widest = 0;
    for (const Row &row : rows)
        widest = std::max(widest, filledCells(row));
    const auto titles = std::find_if(rows.begin(), rows.end(), [widest](const Row &row) { return filledCells(row) == widest; });
    const auto convert = [](QVariant &cell) {
        if (!cell.isNull() && isNumber(cell.toString()))
            cell = cell.toString().trimmed().toDouble();
    };
    if (widest < ReportColumns::TableColumns) {
        for (Row &row : rows)
            for (QVariant &cell : row)
                convert(cell);
        return;
    }
    const QList<Row> head(rows.begin(), titles + 1);
    const auto votes = [&head](const Row &row) { return filledCells(row) > 1 && !head.contains(row); };
    qsizetype columns = 0;
    for (const Row &row : rows)
        columns = std::max(columns, row.size());
    QList<bool> numbers(columns, true);
    QList<bool> seen(columns, false);
    for (auto row = titles + 1; row != rows.end(); ++row) {
        if (!votes(*row))
            continue;
        for (qsizetype column = 0; column < row->size(); ++column) {
            const QVariant &cell = row->at(column);
            if (cell.isNull())
                continue;
            seen[column] = true;
            numbers[column] = numbers[column] && isNumber(cell.toString());
        }
    }
    for (auto row = titles + 1; row != rows.end(); ++row)
        for (qsizetype column = 0; column < row->size(); ++column)
            if (seen[column] && numbers[column])
                convert((*row)[column]);
}

} // namespace

ReportSheet reportSheet(const ReportPages &pages)
{
    ReportSheet sheet;
    for (int page = 0; page < pages.pageCount(); ++page) {
        QList<ReportTextBox> boxes = pages.pageText(page);
        boxes.removeIf([](const ReportTextBox &box) { return box.band == ReportTextBox::Band::PageFooter; });
        const QList<Line> lines = printedLines(reportTextCells(boxes));
        // The titles in the page head set every page's columns; the head
        // itself counts once, the page foot (page numbers) not at all.
        const ReportColumns columns(lines);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const Line &line = lines.at(i);
            if (page > 0 && line.first().band() == ReportTextBox::Band::PageHeader)
                continue;
            const bool inTable = columns.titlesLine() >= 0 && i >= columns.titlesLine() && ReportColumns::isTableLine(line);
            sheet.rows << sheetRow(line, inTable ? &columns : nullptr);
        }
    }
    typeColumns(sheet.rows);
    return sheet;
}

void setReportSheetWriter(ReportSheetWriter writer) { installedWriter() = std::move(writer); }

const ReportSheetWriter &reportSheetWriter() { return installedWriter(); }
