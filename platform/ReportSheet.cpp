#include "platform/ReportSheet.h"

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

using Line = QList<ReportTextCell>;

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

// A table needs at least this many cells on one line.
constexpr int TableColumns = 3;
// Texts aligned on one edge of a column end within this many points of one another.
constexpr double SameEdge = 1.0;

bool overlaps(const QRectF &a, const QRectF &b) { return a.left() < b.right() && b.left() < a.right(); }

// The columns of a page's table as the titles over it set them: each text
// of the table's lines lands under the title it stands under, whatever the
// other lines of the page hold. Texts that touch no title are placed by the
// texts they share a column's width with.
class PageColumns {
public:
    explicit PageColumns(const QList<Line> &lines)
    {
        qsizetype fullest = 0;
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (lines.at(i).size() > lines.at(fullest).size())
                fullest = i;
        if (lines.isEmpty() || lines.at(fullest).size() < TableColumns)
            return;
        m_titlesLine = fullest;
        QList<Text> texts;
        for (const ReportTextCell &title : lines.at(fullest)) {
            texts << Text{title.rect(), int(m_titles.size())};
            m_titles << title.rect();
        }
        // A text over several titles (a note across the table) tells nothing of its columns.
        for (qsizetype i = fullest + 1; i < lines.size(); ++i)
            if (isTableLine(lines.at(i)))
                for (const ReportTextCell &cell : lines.at(i))
                    if (titlesUnder(cell.rect()).size() <= 1)
                        texts << Text{cell.rect(), -1};
        findBlocks(texts);
    }

    // The titles' line; -1 when the page holds no table.
    qsizetype titlesLine() const { return m_titlesLine; }
    static bool isTableLine(const Line &line) { return line.size() > 1; }

    int column(const QRectF &box) const
    {
        const QList<int> under = titlesUnder(box);
        if (!under.isEmpty())
            return under.first();
        for (const Block &block : m_blocks)
            if (overlaps(block.span, box))
                return block.column >= 0 ? block.column : nearestTitle(block.titles, box);
        return nearestTitle({}, box);
    }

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
        bool sharesEdge(double (QRectF::*edge)() const) const
        {
            if (texts.size() < 2)
                return false;
            const auto [low, high] = std::minmax_element(texts.cbegin(), texts.cend(), [edge](const QRectF &a, const QRectF &b) {
                return (a.*edge)() < (b.*edge)();
            });
            return ((*high).*edge)() - ((*low).*edge)() <= SameEdge;
        }
    };

    QList<int> titlesUnder(const QRectF &box) const
    {
        QList<int> under;
        for (int i = 0; i < m_titles.size(); ++i)
            if (overlaps(m_titles.at(i), box))
                under << i;
        return under;
    }

    // The title a text shares an edge or a middle with: left-aligned texts
    // start where their title does, numbers end where it ends, titles are
    // centred over their texts.
    int nearestTitle(QList<int> among, const QRectF &box) const
    {
        if (among.isEmpty())
            for (int i = 0; i < m_titles.size(); ++i)
                among << i;
        const auto distance = [&box](const QRectF &title) {
            return std::min({std::abs(title.left() - box.left()), std::abs(title.right() - box.right()),
                             std::abs(title.center().x() - box.center().x())});
        };
        return *std::min_element(among.cbegin(), among.cend(), [&](int a, int b) {
            return distance(m_titles.at(a)) < distance(m_titles.at(b));
        });
    }

    void findBlocks(QList<Text> texts)
    {
        std::sort(texts.begin(), texts.end(), [](const Text &a, const Text &b) { return a.rect.left() < b.rect.left(); });
        for (const Text &text : texts) {
            if (m_blocks.isEmpty() || text.rect.left() >= m_blocks.last().span.right())
                m_blocks << Block{text.rect, {}, {}};
            Block &block = m_blocks.last();
            block.span = block.span.united(text.rect);
            block.texts << text.rect;
            if (text.title >= 0)
                block.titles << text.title;
        }
        for (Block &block : m_blocks) {
            std::sort(block.titles.begin(), block.titles.end());
            if (block.titles.size() == 1)
                block.column = block.titles.first();
        }
        for (qsizetype i = 0; i < m_blocks.size(); ++i)
            if (m_blocks.at(i).titles.isEmpty())
                m_blocks[i].column = untitledColumn(i);
    }

    // A block under no title lies between two titles' blocks: it belongs to
    // the one whose texts it can stand beside, the nearer when both could.
    int untitledColumn(qsizetype index) const
    {
        const Block &block = m_blocks.at(index);
        const Block *before = nullptr;
        const Block *after = nullptr;
        for (qsizetype i = index - 1; i >= 0 && !before; --i)
            if (!m_blocks.at(i).titles.isEmpty())
                before = &m_blocks.at(i);
        for (qsizetype i = index + 1; i < m_blocks.size() && !after; ++i)
            if (!m_blocks.at(i).titles.isEmpty())
                after = &m_blocks.at(i);
        if (!before || !after)
            return before ? before->titles.last() : after->titles.first();
        // Texts aligned right end where their column's content ends; texts
        // aligned left start where it starts.
        const bool beforeEndsThere = before->sharesEdge(&QRectF::right);
        const bool afterStartsThere = after->sharesEdge(&QRectF::left);
        if (beforeEndsThere != afterStartsThere)
            return beforeEndsThere ? after->titles.first() : before->titles.last();
        const double gapBefore = block.span.left() - before->span.right();
        const double gapAfter = after->span.left() - block.span.right();
        return gapBefore <= gapAfter ? before->titles.last() : after->titles.first();
    }

    qsizetype m_titlesLine = -1;
    QList<QRectF> m_titles;
    QList<Block> m_blocks;
};

using Row = QList<QVariant>;

// Lines of the table put each text under its title; any other line fills
// cells from the left.
Row sheetRow(const Line &line, const PageColumns *columns)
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
    if (widest < TableColumns) {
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
        const PageColumns columns(lines);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const Line &line = lines.at(i);
            if (page > 0 && line.first().band() == ReportTextBox::Band::PageHeader)
                continue;
            const bool inTable = columns.titlesLine() >= 0 && i >= columns.titlesLine() && PageColumns::isTableLine(line);
            sheet.rows << sheetRow(line, inTable ? &columns : nullptr);
        }
    }
    typeColumns(sheet.rows);
    return sheet;
}

void setReportSheetWriter(ReportSheetWriter writer) { installedWriter() = std::move(writer); }

const ReportSheetWriter &reportSheetWriter() { return installedWriter(); }
