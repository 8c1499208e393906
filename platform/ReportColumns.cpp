#include "platform/ReportColumns.h"

#include <algorithm>
#include <cmath>

namespace {

// Texts aligned on one edge of a column end within this many points of one another.
constexpr double SameEdge = 1.0;

bool overlaps(const QRectF &a, const QRectF &b) { return a.left() < b.right() && b.left() < a.right(); }

} // namespace

ReportColumns::ReportColumns(const QList<Line> &lines)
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

int ReportColumns::column(const QRectF &box) const
{
    const QList<int> under = titlesUnder(box);
    if (!under.isEmpty())
        return under.first();
    for (const Block &block : m_blocks)
        if (overlaps(block.span, box))
            return block.column >= 0 ? block.column : nearestTitle(block.titles, box);
    return nearestTitle({}, box);
}

bool ReportColumns::Block::sharesEdge(double (QRectF::*edge)() const) const
{
    if (texts.size() < 2)
        return false;
    const auto [low, high] = std::minmax_element(texts.cbegin(), texts.cend(), [edge](const QRectF &a, const QRectF &b) {
        return (a.*edge)() < (b.*edge)();
    });
    return ((*high).*edge)() - ((*low).*edge)() <= SameEdge;
}

QList<int> ReportColumns::titlesUnder(const QRectF &box) const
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
int ReportColumns::nearestTitle(QList<int> among, const QRectF &box) const
{
    if (among.isEmpty())
        for (int i = 0; i < m_titles.size(); ++i)
            among << i;
    const auto distance = [&box](const QRectF &title) {
        return std::min({std::abs(title.left() - box.left()), std::abs(title.right() - box.right()),
                         std::abs(title.center().x() - box.center().x())});
    };
    return *std::min_element(among.cbegin(), among.cend(),
                             [&](int a, int b) { return distance(m_titles.at(a)) < distance(m_titles.at(b)); });
}

void ReportColumns::findBlocks(QList<Text> texts)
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

// A block under no title lies between two titles' blocks: it belongs to the
// one whose texts it can stand beside, the nearer when both could.
int ReportColumns::untitledColumn(qsizetype index) const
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
    // A column's texts, aligned alike, overlap one another and so form one
    // block: beside a title over texts of its own and a title alone, the
    // block holds the lone title's texts (short names left of a title
    // centred over a wide column).
    const bool beforeHasTexts = before->texts.size() > before->titles.size();
    const bool afterHasTexts = after->texts.size() > after->titles.size();
    if (beforeHasTexts != afterHasTexts)
        return beforeHasTexts ? after->titles.first() : before->titles.last();
    const double gapBefore = block.span.left() - before->span.right();
    const double gapAfter = after->span.left() - block.span.right();
    return gapBefore <= gapAfter ? before->titles.last() : after->titles.first();
}
