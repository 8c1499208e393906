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

// The middles of the columns of the page's table: those of its fullest
// line, or none when no line has the cells of a table.
QList<double> columnMiddles(const QList<Line> &lines)
{
    const Line *fullest = nullptr;
    for (const Line &line : lines)
        if (!fullest || line.size() > fullest->size())
            fullest = &line;
    QList<double> middles;
    if (fullest && fullest->size() >= TableColumns)
        for (const ReportTextBox &box : *fullest)
            middles << box.rect.center().x();
    return middles;
}

int nearestColumn(const QList<double> &middles, double x)
{
    int best = 0;
    for (int i = 1; i < middles.size(); ++i)
        if (std::abs(middles.at(i) - x) < std::abs(middles.at(best) - x))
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

QList<QVariant> sheetRow(const Line &line, const QList<double> &middles)
{
    QList<QVariant> row;
    const bool inTable = !middles.isEmpty() && line.size() > 1;
    int last = -1;
    for (int i = 0; i < line.size(); ++i) {
        const ReportTextBox &box = line.at(i);
        // A cell never lands left of the one before it on the line; two runs
        // in one column share its cell.
        const int column = std::max(inTable ? nearestColumn(middles, box.rect.center().x()) : i, last);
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
        const QList<double> middles = columnMiddles(lines);
        for (const Line &line : lines)
            sheet.rows << sheetRow(line, middles);
    }
    return sheet;
}

void setReportSheetWriter(ReportSheetWriter writer) { installedWriter() = std::move(writer); }

const ReportSheetWriter &reportSheetWriter() { return installedWriter(); }
