#pragma once
#include "platform/Errors.h"
#include "platform/ReportData.h"
#include "platform/ReportPaper.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QString>
#include <memory>

// A template that cannot be used: the parser's message or an unknown paper.
class ReportTemplateError : public AppError {
public:
    using AppError::AppError;
};

namespace kainjow::mustache {
template <typename StringType>
class basic_mustache;
}

// A report template: HTML with mustache sections. The master band
// {{#<master>}}…{{/<master>}} is filled once per page, each page with one
// header row; the rest of the text repeats on every page. Values are
// HTML-escaped; a null or empty value counts as absent, so a section on it
// prints nothing, and a binary value is a picture that the template shows
// with <img src="{{name}}">.
class ReportTemplate {
public:
    // Throws ReportTemplateError when the text cannot be parsed or declares an unknown paper.
    explicit ReportTemplate(const QString &text);
    ~ReportTemplate();
    ReportTemplate(ReportTemplate &&) noexcept;

    const ReportPaper &paper() const { return m_paper; }

    struct Page {
        QString html;
        // The pictures the HTML names, by the names given to them here.
        QHash<QString, QImage> images;
    };
    // One page per header row; a single page of the text outside the band when there is none.
    QList<Page> render(const ReportData &data) const;

private:
    using Mustache = kainjow::mustache::basic_mustache<std::string>;
    std::unique_ptr<Mustache> m_mustache;
    ReportPaper m_paper;
};
