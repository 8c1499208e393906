/*
 * Compiles an HTML report template with mustache tags and renders it from report data. The
 * constructor refuses oversized text, elements nested too deep, and, in a banded body, any
 * printing content outside the data-band divs; it then parses each band, or the whole text when
 * there are no bands. A detail band that is a single table row of plain cells also gets one
 * compiled template per cell, which detailCellTexts renders and data-fit marks for shrinking.
 * RowConverter turns QVariantMap rows into mustache data, storing pictures in the rendered Page.
 * Parse errors carry a line number counted in the whole template.
 */
#include "platform/ReportTemplate.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <atomic>

#include <kainjow/mustache.hpp>

namespace mustache = kainjow::mustache;

namespace {

// Counts newlines before at in UTF-16 units, so an offset on the third line gives 2 + 1 = 3.
int lineAt(const QString &text, qsizetype at) { return int(text.left(at).count(QLatin1Char('\n'))) + 1; }

// The parser counts in bytes of the UTF-8 text; people count lines.
QString withLineNumber(const std::string &message, const std::string &text)
{
    // Example: for the text "a\nb\nc" and the message ending " at 4", the first 4 bytes hold two
    // newlines, so "（第 3 行）" is appended.
    QString result = QString::fromStdString(message);
    static const QRegularExpression position(QStringLiteral(" at (\\d+)$"));
    const QRegularExpressionMatch m = position.match(result);
    if (m.hasMatch()) {
        // The position is clamped to the text's length, so a position past the end still counts
        // from within the text.
        const std::size_t at = std::min<std::size_t>(m.captured(1).toULongLong(), text.size());
        const auto line = std::count(text.begin(), text.begin() + qsizetype(at), '\n') + 1;
        result += QStringLiteral("（第 %1 行）").arg(line);
    }
    return result;
}

// Elements that never hold others, and those whose end a page may leave out.
bool isVoidElement(const QString &name)
{
    // "!doctype" is included so that "<!DOCTYPE html>" never stays open; names arrive lowercased.
    static const QSet<QString> names{QStringLiteral("area"),  QStringLiteral("base"), QStringLiteral("br"),
                                     QStringLiteral("col"),   QStringLiteral("embed"), QStringLiteral("hr"),
                                     QStringLiteral("img"),   QStringLiteral("input"), QStringLiteral("link"),
                                     QStringLiteral("meta"),  QStringLiteral("param"), QStringLiteral("source"),
                                     QStringLiteral("track"), QStringLiteral("wbr"),   QStringLiteral("!doctype")};
    return names.contains(name);
}

// An element that ends the open one of its kind, as a browser reads
// "<tr><td>1<td>2": the index of the element it ends in the stack, or -1.
qsizetype implicitlyEnded(const QStringList &open, const QString &name)
{
    QStringList kinds;
    QStringList containers;
    // A new cell ends an open td or th, but not across an enclosing tr or table, so a cell of a
    // nested table leaves the outer cell open.
    if (name == QLatin1String("td") || name == QLatin1String("th")) {
        kinds = {QStringLiteral("td"), QStringLiteral("th")};
        containers = {QStringLiteral("tr"), QStringLiteral("table")};
    } else if (name == QLatin1String("tr")) {
        kinds = {QStringLiteral("tr")};
        containers = {QStringLiteral("table"), QStringLiteral("tbody"), QStringLiteral("thead")};
    } else if (name == QLatin1String("li")) {
        kinds = {QStringLiteral("li")};
        containers = {QStringLiteral("ul"), QStringLiteral("ol")};
    } else if (name == QLatin1String("p")) {
        // A p ends only a p that is directly on top of the stack.
        return !open.isEmpty() && open.last() == name ? open.size() - 1 : -1;
    } else {
        return -1;
    }
    // Searching runs from the innermost element outward. Example: with the stack [table, tr, td],
    // a new td returns 2, so the stack is cut to [table, tr] before td is pushed.
    for (qsizetype i = open.size() - 1; i >= 0; --i) {
        if (kinds.contains(open.at(i)))
            return i;
        if (containers.contains(open.at(i)))
            return -1;
    }
    return -1;
}

// Refuses, before anything is laid out, a text whose elements nest deeper
// than a page can be laid out in reasonable time.
void checkNesting(const QString &text)
{
    // Group 1 is the slash of an end tag, group 2 the name and group 3 the rest of the tag; a
    // comment matches with no group 2.
    static const QRegularExpression tag(QStringLiteral("<!--.*?-->|<(/?)([A-Za-z!][A-Za-z0-9]*)([^>]*)>"),
                                        QRegularExpression::DotMatchesEverythingOption);
    QStringList open;
    for (auto it = tag.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedLength(2) == 0)
            continue; // a comment
        const QString name = m.captured(2).toLower();
        if (!m.captured(1).isEmpty()) {
            // An end tag closes the last open element of its name and everything opened inside it;
            // an end tag with nothing open to match is ignored.
            const qsizetype at = open.lastIndexOf(name);
            if (at >= 0)
                open.resize(at);
            continue;
        }
        // A start tag ending in "/>" opens nothing either.
        if (isVoidElement(name) || m.captured(3).endsWith(QLatin1Char('/')))
            continue;
        const qsizetype ended = implicitlyEnded(open, name);
        if (ended >= 0)
            open.resize(ended);
        open << name;
        // The depth is checked after each push, so the error names the line of the start tag that
        // goes over.
        if (open.size() > ReportTemplate::MaxDepth)
            throw ReportTemplateError(QStringLiteral("元素嵌套超过 %1 层（第 %2 行）")
                                          .arg(ReportTemplate::MaxDepth)
                                          .arg(lineAt(text, m.capturedStart())));
    }
}

// The value of one attribute in a start tag.
QString attributeOf(const QString &tag, const QString &name)
{
    // Built on each call because the name varies. The value may be in double quotes, in single
    // quotes or unquoted, and the first match wins; when the attribute is absent the result is an
    // empty string.
    const QRegularExpression attribute(QStringLiteral(R"re(\b%1\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s>]+)))re")
                                           .arg(QRegularExpression::escape(name)),
                                       QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = attribute.match(tag);
    // Groups that took no part report a start of -1.
    for (int group = 1; group <= 3; ++group)
        if (m.capturedStart(group) >= 0)
            return m.captured(group).trimmed();
    return {};
}

// from and to are offsets in the body string, so callers add the body's offset to reach the whole
// text.
struct BandSource {
    QString name;
    QString dataset;
    QString body;
    // Where the band stands in the body, from its start tag to past its end tag.
    qsizetype from = 0;
    qsizetype to = 0;
};

// The <div data-band="…"> elements of a body, each up to its own </div>.
QList<BandSource> bandsOf(const QString &body)
{
    // Every div start and end tag after a band's start is counted, so divs nested inside a band do
    // not end it.
    static const QRegularExpression bandStart(QStringLiteral("<div\\b[^>]*\\bdata-band\\s*=[^>]*>"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression divTag(QStringLiteral("<(/?)div\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    QList<BandSource> bands;
    qsizetype from = 0;
    while (true) {
        const QRegularExpressionMatch start = bandStart.match(body, from);
        if (!start.hasMatch())
            break;
        int depth = 1;
        qsizetype end = -1;
        for (auto it = divTag.globalMatch(body, start.capturedEnd()); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            // Example: for a band div holding one inner div, depth goes 1 → 2 → 1 → 0, ending at
            // the second end tag.
            depth += m.captured(1).isEmpty() ? 1 : -1;
            if (depth == 0) {
                end = m.capturedStart();
                // The next search starts after this band's end tag, so a band div nested inside
                // another band is part of the outer band's body.
                from = m.capturedEnd();
                break;
            }
        }
        if (end < 0)
            throw ReportTemplateError(QStringLiteral("段落 %1 没有结束的 </div>（第 %2 行）")
                                          .arg(attributeOf(start.captured(), QStringLiteral("data-band")))
                                          .arg(lineAt(body, start.capturedStart())));
        // The name is lowercased for bandIndex; the dataset is kept as written.
        bands.append({attributeOf(start.captured(), QStringLiteral("data-band")).toLower(),
                      attributeOf(start.captured(), QStringLiteral("data-dataset")),
                      body.mid(start.capturedEnd(), end - start.capturedEnd()), start.capturedStart(), from});
    }
    return bands;
}

// Where text, a picture or a rule stands in text between from and to, or
// -1: the page would lose it without a word. Whitespace, comments, tags and
// what never prints (the head, title, style, script) are no content.
qsizetype contentBetween(const QString &text, qsizetype from, qsizetype to)
{
    // The alternatives are: a comment, with an unterminated one running to the end; head, title,
    // style or script with their contents; any tag, with group 2 the slash and group 3 the name; a
    // non-breaking space entity; and whitespace.
    static const QRegularExpression nonContent(
        QStringLiteral("<!--.*?(?:-->|$)|<(head|title|style|script)\\b[^>]*>.*?</\\1\\s*>|<(/?)([A-Za-z!][A-Za-z0-9]*)[^>]*>|"
                       "&(?:nbsp|#160|#x[aA]0);|\\s+"),
        QRegularExpression::DotMatchesEverythingOption | QRegularExpression::CaseInsensitiveOption |
            QRegularExpression::UseUnicodePropertiesOption);
    // Cutting the text at to keeps any match inside the span.
    const QString upTo = text.left(to);
    qsizetype at = from;
    while (at < to) {
        // The match must begin exactly at at; anything that does not match there is printable
        // content.
        const QRegularExpressionMatch m =
            nonContent.match(upTo, at, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
        if (!m.hasMatch())
            return at;
        const QString tag = m.captured(3).toLower();
        // img and hr start tags are tags, but they print, so they count as content.
        if (m.captured(2).isEmpty() && (tag == QLatin1String("img") || tag == QLatin1String("hr")))
            return at;
        at = m.capturedEnd();
    }
    return -1;
}

// A banded body prints only its bands: anything between, before or after them is refused.
void checkNothingOutsideBands(const QString &text, qsizetype bodyFrom, const QList<BandSource> &bands)
{
    // The gaps walked are the one before the first band, those between bands, and the one after
    // the last band up to the very end of the text.
    qsizetype from = bodyFrom;
    for (qsizetype i = 0; i <= bands.size(); ++i) {
        const qsizetype to = i < bands.size() ? bodyFrom + bands.at(i).from : text.size();
        const qsizetype stray = contentBetween(text, from, to);
        if (stray >= 0)
            throw ReportTemplateError(QStringLiteral("第 %1 行的内容不在任何区域中").arg(lineAt(text, stray)));
        if (i < bands.size())
            from = bodyFrom + bands.at(i).to;
    }
}

int bandIndex(const QString &name)
{
    // A name's position in this list is used both as the ReportBand value and as the index into
    // m_bands, so its order has to follow ReportBand.
    static const QStringList names{QStringLiteral("page-header"), QStringLiteral("master"), QStringLiteral("detail"),
                                   QStringLiteral("master-footer"), QStringLiteral("page-footer")};
    return int(names.indexOf(name));
}

// A detail band of one table row whose cells hold only text and fields:
// each cell's start tag and fields; empty for any other shape.
struct TextRowCell {
    QString tag;
    QString text;
};
QList<TextRowCell> textRowCells(const QString &band)
{
    // The band must be exactly one table with an optional tbody and a single tr of td cells
    // holding neither "<" nor "&". Mustache tags pass, but any markup, entity, th cell or second
    // row gives an empty list.
    static const QRegularExpression row(
        QStringLiteral(R"re(^\s*<table\b[^>]*>\s*(?:<tbody>\s*)?<tr\b[^>]*>((?:\s*<td\b[^>]*>[^<&]*</td>)+)\s*</tr>\s*(?:</tbody>\s*)?</table>\s*$)re"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression cell(QStringLiteral(R"re((<td\b[^>]*>)([^<&]*)</td>)re"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = row.match(band);
    if (!m.hasMatch())
        return {};
    QList<TextRowCell> cells;
    for (auto it = cell.globalMatch(m.captured(1)); it.hasNext();) {
        const QRegularExpressionMatch c = it.next();
        // The start tag is kept for the data-fit lookup; the text is the cell's mustache source.
        cells.append({c.captured(1), c.captured(2)});
    }
    return cells;
}

// A cell that asks to fit its text (data-fit="shrink") is drawn smaller
// where it is too wide. That is done where the detail band is laid out as a
// row of text cells, so the attribute is refused anywhere else rather than
// left without effect.
void checkFitAttributes(const QString &text, qsizetype detailFrom, qsizetype detailTo, bool detailIsTextRow,
                        bool onSheets)
{
    // Comments are matched so that a data-fit inside one is skipped; group 1 is the element's
    // name.
    static const QRegularExpression fit(
        QStringLiteral(R"re(<!--.*?(?:-->|$)|<([A-Za-z][A-Za-z0-9]*)\b[^<>]*\bdata-fit\s*=[^<>]*>)re"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    for (auto it = fit.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedLength(1) == 0)
            continue; // a comment
        const int line = lineAt(text, m.capturedStart());
        const QString value = attributeOf(m.captured(), QStringLiteral("data-fit"));
        // "SHRINK" is accepted; an empty or missing value is refused.
        if (value.compare(QLatin1String("shrink"), Qt::CaseInsensitive) != 0)
            throw ReportTemplateError(
                QStringLiteral("第 %1 行的 data-fit=\"%2\" 无法识别，只能是 data-fit=\"shrink\"").arg(line).arg(value));
        // On roll paper every data-fit is refused, wherever it stands.
        if (!onSheets)
            throw ReportTemplateError(
                QStringLiteral("第 %1 行的 data-fit 只能用在 A4 模板上：卷纸上的明细不按单元格排版").arg(line));
        // Without bands, detailFrom and detailTo are both -1, so no tag counts as inside the
        // detail band.
        const bool inDetail = m.capturedStart() >= detailFrom && m.capturedEnd() <= detailTo;
        if (!inDetail || !detailIsTextRow || m.captured(1).compare(QLatin1String("td"), Qt::CaseInsensitive) != 0)
            throw ReportTemplateError(
                QStringLiteral("第 %1 行的 data-fit 只能用在 detail 段落的单元格上，且该段落是一行只有文字和字段的表格")
                    .arg(line));
    }
}

// Converts the parser's byte position within a band into a byte position in the whole template by
// adding the band's UTF-8 prefix. Example: a band starting after 100 bytes with an error " at 20"
// becomes " at 120", which withLineNumber then turns into a line.
std::unique_ptr<mustache::mustache> parsed(const QString &text, qsizetype offsetInTemplate, const QString &whole)
{
    const std::string utf8 = text.toStdString();
    auto result = std::make_unique<mustache::mustache>(utf8);
    if (!result->is_valid()) {
        // Line numbers count in the whole template.
        const std::string before = whole.left(offsetInTemplate).toStdString();
        QString message = QString::fromStdString(result->error_message());
        static const QRegularExpression position(QStringLiteral(" at (\\d+)$"));
        const QRegularExpressionMatch m = position.match(message);
        if (m.hasMatch())
            message.replace(m.capturedStart(1), m.capturedLength(1),
                            QString::number(m.captured(1).toULongLong() + before.size()));
        throw ReportTemplateError(withLineNumber(message.toStdString(), whole.toStdString()));
    }
    return result;
}

// A number with exactly two decimals; any other text stays as it is.
mustache::data moneyLambda()
{
    // The section's text is rendered before it is formatted, so a field inside the section shows
    // its value. Example: "12.5" gives "12.50", while "n/a" stays "n/a".
    return mustache::lambda2{[](const std::string &text, const mustache::renderer &render) {
        const QString shown = QString::fromStdString(render(text)).trimmed();
        bool ok = false;
        const double value = shown.toDouble(&ok);
        return ok ? QString::number(value, 'f', 2).toStdString() : shown.toStdString();
    }};
}

// Turns one row into mustache data. An absent value is false rather than
// missing, so a detail row never borrows its header row's value.
class RowConverter {
public:
    explicit RowConverter(ReportTemplate::Page *page) : m_page(page) {}

    mustache::data row(const QVariantMap &fields)
    {
        mustache::data object{mustache::data::type::object};
        for (auto it = fields.cbegin(); it != fields.cend(); ++it)
            object.set(it.key().toStdString(), value(it.key(), it.value()));
        // This is set after the fields, so the lambda takes the place of any field named money.
        object.set("money", moneyLambda());
        return object;
    }

    static void addPageFields(mustache::data &object, const ReportPageFields &page)
    {
        object.set("page", std::to_string(page.page));
        object.set("pages", std::to_string(page.pages));
        object.set("rowPage", std::to_string(page.rowPage));
        object.set("rowPages", std::to_string(page.rowPages));
        // These are booleans for sections, true only when there is more than one page.
        object.set("morePages", mustache::data(page.pages > 1));
        object.set("moreRowPages", mustache::data(page.rowPages > 1));
    }

private:
    mustache::data value(const QString &name, const QVariant &value)
    {
        // Null and invalid values become false, so sections on them are skipped.
        if (value.isNull() || !value.isValid())
            return mustache::data(false);
        if (value.typeId() == QMetaType::QByteArray) {
            // Without a page, as in detailCellTexts, and for bytes that do not decode, a picture
            // becomes false.
            const QImage image = m_page ? QImage::fromData(value.toByteArray()) : QImage();
            if (image.isNull())
                return mustache::data(false);
            // The counter is shared by every converter and thread, so names never repeat. Example:
            // the field logo gives "report-image:logo-1", then "report-image:logo-2".
            static std::atomic<int> pictures{0};
            const QString imageName = QStringLiteral("report-image:%1-%2").arg(name).arg(++pictures);
            m_page->images.insert(imageName, image);
            return mustache::data(imageName.toStdString());
        }
        const QString text = value.toString();
        // An empty string is treated like an absent value.
        if (text.isEmpty())
            return mustache::data(false);
        return mustache::data(text.toStdString());
    }

    ReportTemplate::Page *m_page;
};

QString rendered(mustache::mustache &body, mustache::data &context)
{
    const QString html = QString::fromStdString(body.render(context));
    // Rendering errors show up only through is_valid after render, and their message carries no
    // line number.
    if (!body.is_valid())
        throw ReportTemplateError(QString::fromStdString(body.error_message()));
    return html;
}

} // namespace

QString ReportTemplate::tooLargeText() { return QStringLiteral("模板文件超过 1 MB"); }

// The paper is read from the first MaxBytes characters before the size check runs.
ReportTemplate::ReportTemplate(const QString &text) : m_paper(ReportPaper::declaredIn(text.left(MaxBytes)))
{
    // Both counts are checked because a UTF-8 character can take up to three bytes for each UTF-16
    // unit.
    if (text.size() > MaxBytes || text.toUtf8().size() > MaxBytes)
        throw ReportTemplateError(tooLargeText());
    checkNesting(text);

    static const QRegularExpression bodyStart(QStringLiteral("<body\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression bodyEnd(QStringLiteral("</body\\s*>"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch start = bodyStart.match(text);
    const qsizetype bodyFrom = start.hasMatch() ? start.capturedEnd() : 0;
    const QRegularExpressionMatch end = bodyEnd.match(text, bodyFrom);
    // Without <body> the body starts at 0; without </body> it runs to the end of the text.
    const QString body = text.mid(bodyFrom, end.hasMatch() ? end.capturedStart() - bodyFrom : -1);

    const QList<BandSource> bands = bandsOf(body);
    m_hasBands = !bands.isEmpty();
    // Without bands, the whole text is one template, rendered by renderWhole.
    if (!m_hasBands) {
        checkFitAttributes(text, -1, -1, false, !m_paper.isRoll());
        m_mustache = parsed(text, 0, text);
        return;
    }
    checkNothingOutsideBands(text, bodyFrom, bands);
    // m_head is everything up to the end of the body's start tag; wholePage appends the closing
    // tags.
    m_head = text.left(bodyFrom);
    for (const BandSource &band : bands) {
        const int index = bandIndex(band.name);
        if (index < 0)
            throw ReportTemplateError(
                QStringLiteral("未知的段落“%1”，可用的段落有 page-header、master、detail、master-footer 和 page-footer")
                    .arg(band.name));
        // This offset only serves to count line numbers in parse errors.
        const qsizetype at = text.indexOf(band.body, bodyFrom);
        // A later band of the same name replaces an earlier one.
        m_bands[std::size_t(index)] = {parsed(band.body, at, text), band.dataset};
    }
    qsizetype detailFrom = -1;
    qsizetype detailTo = -1;
    if (hasBand(ReportBand::Detail)) {
        for (const BandSource &band : bands) {
            if (bandIndex(band.name) != int(ReportBand::Detail))
                continue;
            detailFrom = bodyFrom + band.from;
            detailTo = bodyFrom + band.to;
            for (const TextRowCell &cell : textRowCells(band.body)) {
                auto cellTemplate = std::make_unique<Mustache>(cell.text.simplified().toStdString());
                // Escaping is turned off, so a cell's text stays plain rather than becoming HTML.
                cellTemplate->set_custom_escape([](const std::string &s) { return s; });
                m_detailCells.push_back(std::move(cellTemplate));
                m_detailCellFits.push_back(!attributeOf(cell.tag, QStringLiteral("data-fit")).isEmpty());
            }
        }
    }
    // This runs after the cells are gathered, since detailIsTextRow depends on the detail band's
    // shape.
    checkFitAttributes(text, detailFrom, detailTo, detailIsTextRow(), !m_paper.isRoll());
}

bool ReportTemplate::detailCellShrinks(int cell) const
{
    // A negative or out-of-range cell gives false.
    return cell >= 0 && std::size_t(cell) < m_detailCellFits.size() && m_detailCellFits[std::size_t(cell)];
}

bool ReportTemplate::detailShrinksAnyCell() const
{
    return std::find(m_detailCellFits.begin(), m_detailCellFits.end(), true) != m_detailCellFits.end();
}

ReportTemplate::~ReportTemplate() = default;
ReportTemplate::ReportTemplate(ReportTemplate &&) noexcept = default;

bool ReportTemplate::bandReads(ReportBand band, const ReportData &data) const
{
    // An empty dataset reads any data. Otherwise the Detail band has to match detailName and every
    // other band masterName.
    const QString &dataset = m_bands[std::size_t(band)].dataset;
    if (dataset.isEmpty())
        return true;
    return dataset == (band == ReportBand::Detail ? data.detailName : data.masterName);
}

ReportTemplate::Page ReportTemplate::renderBand(ReportBand band, const QVariantMap &fields,
                                                const ReportPageFields *page) const
{
    Page result = renderBandBody(band, fields, page);
    result.html = wholePage(result.html);
    return result;
}

QString ReportTemplate::wholePage(const QString &bodies) const { return m_head + bodies + QStringLiteral("</body></html>"); }

ReportTemplate::Page ReportTemplate::renderBandBody(ReportBand band, const QVariantMap &fields,
                                                    const ReportPageFields *page) const
{
    Page result;
    Mustache *body = m_bands[std::size_t(band)].body.get();
    // A missing band gives empty HTML with no pictures.
    if (!body)
        return result;
    RowConverter converter(&result);
    mustache::data context = converter.row(fields);
    // The page fields are set after the row fields, so they replace fields of the same name.
    if (page)
        RowConverter::addPageFields(context, *page);
    result.html = rendered(*body, context);
    return result;
}

QStringList ReportTemplate::detailCellTexts(const QVariantMap &fields) const
{
    // With no page given, pictures render as false in the cell texts.
    RowConverter converter(nullptr);
    mustache::data context = converter.row(fields);
    QStringList texts;
    texts.reserve(qsizetype(m_detailCells.size()));
    for (const auto &cell : m_detailCells)
        texts << rendered(*cell, context).simplified();
    return texts;
}

ReportTemplate::Page ReportTemplate::renderWhole(const ReportData &data, const ReportMasterRow *header) const
{
    Page page;
    RowConverter converter(&page);
    // The master list holds at most one row, this page's header, with its detail rows nested under
    // detailName.
    mustache::data band{mustache::data::type::list};
    if (header) {
        mustache::data row = converter.row(header->fields);
        if (!data.detailName.isEmpty()) {
            mustache::data details{mustache::data::type::list};
            for (const QVariantMap &detail : header->details)
                details.push_back(converter.row(detail));
            row.set(data.detailName.toStdString(), details);
        }
        band.push_back(row);
    }
    mustache::data top{mustache::data::type::object};
    // With an empty masterName the list is left out, so the template sees no master section.
    if (!data.masterName.isEmpty())
        top.set(data.masterName.toStdString(), band);
    top.set("money", moneyLambda());
    page.html = rendered(*m_mustache, top);
    return page;
}

QList<ReportTemplate::Page> ReportTemplate::render(const ReportData &data) const
{
    QList<Page> pages;
    // No rows still give one page, rendered with an empty master list; otherwise each master row
    // gives its own page.
    if (data.rows.isEmpty())
        pages << renderWhole(data, nullptr);
    for (const ReportMasterRow &header : data.rows)
        pages << renderWhole(data, &header);
    return pages;
}
