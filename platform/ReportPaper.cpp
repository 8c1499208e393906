/*
 * Reads the paper a template declares in its first meta tag named paper and turns it into widths,
 * heights and QPageLayouts for laying out and printing. declaredIn picks the kind. chosen can lay
 * a page-setup layout over it in m_sheet. The size methods use m_sheet when it is set, and
 * otherwise the kind's fixed width and margins. Sizes come out in CSS pixels at 96 per inch;
 * layouts come out in millimetres.
 */
#include "platform/ReportPaper.h"

#include "platform/ReportTemplate.h"

#include <QPageSize>
#include <QRegularExpression>
#include <cmath>

namespace {

constexpr double RollEndMarginMm = 2.0;
constexpr double SheetMarginMm = 10.0;

// The attributes of one tag, names in lower case.
QHash<QString, QString> tagAttributes(const QString &tag)
{
    // Matches a name, then a value in double quotes, in single quotes, or bare up to whitespace or
    // >. Each form has its own capture group, so only one of groups 2 to 4 holds the value.
    static const QRegularExpression attribute(
        QStringLiteral(R"re((\w[\w-]*)\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s>]+)))re"));
    QHash<QString, QString> attributes;
    for (auto it = attribute.globalMatch(tag); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QString value = m.captured(2);
        // isNull rather than isEmpty, so an empty quoted value such as content="" is kept and does
        // not fall through to the other groups.
        if (value.isNull())
            value = m.captured(3);
        if (value.isNull())
            value = m.captured(4);
        // A repeated attribute keeps its last value; only names are lowered, so values keep their
        // case.
        attributes.insert(m.captured(1).toLower(), value);
    }
    return attributes;
}

} // namespace

ReportPaper ReportPaper::declaredIn(const QString &templateText)
{
    static const QRegularExpression metaTag(QStringLiteral("<meta\\b[^>]*>"),
                                            QRegularExpression::CaseInsensitiveOption);
    for (auto it = metaTag.globalMatch(templateText); it.hasNext();) {
        const QHash<QString, QString> attributes = tagAttributes(it.next().captured());
        // The first meta tag named paper decides; any later one is never read.
        if (attributes.value(QStringLiteral("name")).compare(QLatin1String("paper"), Qt::CaseInsensitive) != 0)
            continue;
        const QString paper = attributes.value(QStringLiteral("content")).trimmed();
        // Compared after trimming and without case, so " 80MM " gives Roll80.
        if (paper.compare(QLatin1String("58mm"), Qt::CaseInsensitive) == 0)
            return ReportPaper(Kind::Roll58);
        if (paper.compare(QLatin1String("80mm"), Qt::CaseInsensitive) == 0)
            return ReportPaper(Kind::Roll80);
        if (paper.compare(QLatin1String("A4"), Qt::CaseInsensitive) == 0)
            return ReportPaper(Kind::A4);
        throw ReportTemplateError(
            QStringLiteral("未知的纸张“%1”，可用的纸张有 58mm、80mm 和 A4").arg(paper));
    }
    return ReportPaper(Kind::A4);
}

double ReportPaper::paperWidthMm() const
{
    switch (m_kind) {
    case Kind::Roll58: return 58.0;
    case Kind::Roll80: return 80.0;
    case Kind::A4: break;
    }
    return 210.0;
}

// Receipt printers print 48 mm of a 58 mm roll and 72 mm of an 80 mm roll.
double ReportPaper::sideMarginMm() const
{
    switch (m_kind) {
    case Kind::Roll58: return 5.0;
    case Kind::Roll80: return 4.0;
    case Kind::A4: break;
    }
    return SheetMarginMm;
}

ReportPaper ReportPaper::chosen(const QPageLayout &layout) const
{
    ReportPaper paper(m_kind);
    const QSizeF size = layout.fullRect(QPageLayout::Millimeter).size();
    // A roll stays a roll when the chosen paper is within half a millimetre of its width. An 80 mm
    // roll given a layout 79.8 mm wide keeps its own margins and length, while A4 always takes the
    // layout as its sheet.
    const bool rollWidth = m_kind != Kind::A4 && std::abs(size.width() - paperWidthMm()) < 0.5;
    if (!rollWidth)
        paper.m_sheet = layout;
    return paper;
}

double ReportPaper::printableWidthPx() const
{
    if (m_sheet)
        return millimetresToPx(m_sheet->paintRect(QPageLayout::Millimeter).width());
    // A 58 mm roll gives 58 - 2×5 = 48 mm, which is 48 / 25.4 × 96 ≈ 181.4 px.
    return millimetresToPx(paperWidthMm() - 2 * sideMarginMm());
}

double ReportPaper::sheetHeightPx() const
{
    if (m_sheet)
        return millimetresToPx(m_sheet->paintRect(QPageLayout::Millimeter).height());
    // Without a sheet this is an A4 sheet's 277 mm (about 1046.9 px), for rolls as well.
    return millimetresToPx(297.0 - 2 * SheetMarginMm);
}

QPageLayout ReportPaper::pageLayout(double contentHeightPx) const
{
    if (m_sheet)
        return *m_sheet;
    if (!isRoll())
        return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                           QMarginsF(SheetMarginMm, SheetMarginMm, SheetMarginMm, SheetMarginMm),
                           QPageLayout::Millimeter);
    // A roll page is its content plus both end margins: 384 px is 101.6 mm, giving paper 105.6 mm
    // long.
    const double lengthMm = pxToMillimetres(contentHeightPx) + 2 * RollEndMarginMm;
    const QString name = m_kind == Kind::Roll58 ? QStringLiteral("58mm") : QStringLiteral("80mm");
    return QPageLayout(QPageSize(QSizeF(paperWidthMm(), lengthMm), QPageSize::Millimeter, name,
                                 QPageSize::ExactMatch),
                       QPageLayout::Portrait,
                       QMarginsF(sideMarginMm(), RollEndMarginMm, sideMarginMm(), RollEndMarginMm),
                       QPageLayout::Millimeter);
}
