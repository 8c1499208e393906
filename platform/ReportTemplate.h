#pragma once
#include "platform/Errors.h"
#include "platform/ReportData.h"
#include "platform/ReportPaper.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <vector>

// A template that cannot be used: the parser's message, an unknown paper or a limit passed.
class ReportTemplateError : public AppError {
public:
    using AppError::AppError;
};

namespace kainjow::mustache {
template <typename StringType>
class basic_mustache;
}

// The parts of a page, as a report designer's user thinks of them.
enum class ReportBand { PageHeader, Master, Detail, MasterFooter, PageFooter };
constexpr int ReportBandCount = 5;

// Where a page stands in the report and within its header row.
struct ReportPageFields {
    int page = 1;
    int pages = 1;
    int rowPage = 1;
    int rowPages = 1;
};

// A report template: HTML with mustache fields. Its body holds bands, each a
// <div data-band="…"> (page-header, master, detail, master-footer,
// page-footer); a band may name the dataset it prints with data-dataset. The
// master bands print once per header row, the detail band once per detail
// row, the page bands on every sheet with the page fields {{page}},
// {{pages}}, {{rowPage}}, {{rowPages}} and the sections {{#morePages}},
// {{#moreRowPages}} (more than one page in the report, in the header row).
// {{#money}}…{{/money}} writes a number with exactly two decimals.
// A body without bands is one page per header row: its section
// {{#<master>}}…{{/<master>}} is filled with that row and the rest repeats.
// Values are HTML-escaped; a null or empty value counts as absent, so a
// section on it prints nothing, and a binary value is a picture that the
// template shows with <img src="{{name}}">.
class ReportTemplate {
public:
    // A template larger than this, or nesting elements deeper, is refused before any layout.
    static constexpr qint64 MaxBytes = 1024 * 1024;
    static constexpr int MaxDepth = 32;
    // "模板文件超过 1 MB"
    static QString tooLargeText();

    // Throws ReportTemplateError when the text passes a limit, cannot be
    // parsed or declares an unknown paper.
    explicit ReportTemplate(const QString &text);
    ~ReportTemplate();
    ReportTemplate(ReportTemplate &&) noexcept;

    const ReportPaper &paper() const { return m_paper; }

    struct Page {
        QString html;
        // The pictures the HTML names, by the names given to them here.
        QHash<QString, QImage> images;
    };

    bool hasBands() const { return m_hasBands; }
    bool hasBand(ReportBand band) const { return bool(m_bands[std::size_t(band)].body); }
    // The band filled with one row (the header row's fields for all but the
    // detail band) as a whole HTML document; page fields only for page bands.
    Page renderBand(ReportBand band, const QVariantMap &fields, const ReportPageFields *page = nullptr) const;
    // Only the band's body, to be put together with others by wholePage().
    Page renderBandBody(ReportBand band, const QVariantMap &fields, const ReportPageFields *page = nullptr) const;
    QString wholePage(const QString &bodies) const;
    // False when the band names a dataset other than the data's.
    bool bandReads(ReportBand band, const ReportData &data) const;

    // A detail band that is one table row of plain-text cells can be laid out
    // cell by cell without a document: the texts of its cells for one row.
    bool detailIsTextRow() const { return !m_detailCells.empty(); }
    QStringList detailCellTexts(const QVariantMap &fields) const;
    // A cell of that row marked data-fit="shrink": text wider than the cell
    // is drawn at a smaller size that fits (see PreparedReport).
    bool detailCellShrinks(int cell) const;
    bool detailShrinksAnyCell() const;

    // A body without bands: one page per header row; a single page of the
    // text outside the band when there is none.
    QList<Page> render(const ReportData &data) const;
    Page renderWhole(const ReportData &data, const ReportMasterRow *header) const;

private:
    using Mustache = kainjow::mustache::basic_mustache<std::string>;
    struct Band {
        std::unique_ptr<Mustache> body;
        QString dataset;
    };
    QString m_head;
    bool m_hasBands = false;
    std::unique_ptr<Mustache> m_mustache;
    std::array<Band, ReportBandCount> m_bands;
    std::vector<std::unique_ptr<Mustache>> m_detailCells;
    std::vector<bool> m_detailCellFits;
    ReportPaper m_paper;
};
