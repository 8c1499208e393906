#pragma once
#include <QPageLayout>
#include <QString>
#include <optional>

// The paper a template declares in its head with
// <meta name="paper" content="58mm|80mm|A4">. Pages are laid out in CSS
// pixels (1/96 inch): a width="180" in a template is 47.6 mm on paper.
class ReportPaper {
public:
    enum class Kind { Roll58, Roll80, A4 };

    // A4 when the template declares none; throws ReportTemplateError for a
    // paper this system does not know.
    static ReportPaper declaredIn(const QString &templateText);
    // The paper chosen in a page setup instead of this one: sheets of its
    // size, orientation and margins, the page bands on every sheet. A roll
    // stays itself when the paper chosen is the roll's own width.
    ReportPaper chosen(const QPageLayout &layout) const;

    Kind kind() const { return m_kind; }
    // Roll paper is as long as its longest page; A4 pages continue on the next sheet.
    bool isRoll() const { return m_kind != Kind::A4 && !m_sheet; }
    double printableWidthPx() const;
    // The printable height of one sheet.
    double sheetHeightPx() const;
    // The page for content of that height (only roll paper follows it).
    QPageLayout pageLayout(double contentHeightPx) const;

    static double millimetresToPx(double mm) { return mm / 25.4 * 96.0; }
    static double pxToMillimetres(double px) { return px * 25.4 / 96.0; }

private:
    explicit ReportPaper(Kind kind) : m_kind(kind) {}
    double paperWidthMm() const;
    double sideMarginMm() const;
    Kind m_kind;
    std::optional<QPageLayout> m_sheet;
};
