#include "platform/ReportTemplate.h"

#include <QRegularExpression>

#include <algorithm>

#include <kainjow/mustache.hpp>

namespace mustache = kainjow::mustache;

namespace {

// The parser counts in bytes of the UTF-8 text; people count lines.
QString withLineNumber(const std::string &message, const std::string &text)
{
    QString result = QString::fromStdString(message);
    static const QRegularExpression position(QStringLiteral(" at (\\d+)$"));
    const QRegularExpressionMatch m = position.match(result);
    if (m.hasMatch()) {
        const std::size_t at = std::min<std::size_t>(m.captured(1).toULongLong(), text.size());
        const auto line = std::count(text.begin(), text.begin() + qsizetype(at), '\n') + 1;
        result += QStringLiteral("（第 %1 行）").arg(line);
    }
    return result;
}

// Turns one row into mustache data. An absent value is false rather than
// missing, so a detail row never borrows its header row's value.
class RowConverter {
public:
    explicit RowConverter(ReportTemplate::Page &page) : m_page(page) {}

    mustache::data row(const QVariantMap &fields)
    {
        mustache::data object{mustache::data::type::object};
        for (auto it = fields.cbegin(); it != fields.cend(); ++it)
            object.set(it.key().toStdString(), value(it.key(), it.value()));
        return object;
    }

private:
    mustache::data value(const QString &name, const QVariant &value)
    {
        if (value.isNull() || !value.isValid())
            return mustache::data(false);
        if (value.typeId() == QMetaType::QByteArray) {
            const QImage image = QImage::fromData(value.toByteArray());
            if (image.isNull())
                return mustache::data(false);
            const QString imageName = QStringLiteral("report-image:%1-%2").arg(name).arg(++m_imageCount);
            m_page.images.insert(imageName, image);
            return mustache::data(imageName.toStdString());
        }
        const QString text = value.toString();
        if (text.isEmpty())
            return mustache::data(false);
        return mustache::data(text.toStdString());
    }

    ReportTemplate::Page &m_page;
    int m_imageCount = 0;
};

} // namespace

ReportTemplate::ReportTemplate(const QString &text) : m_paper(ReportPaper::declaredIn(text))
{
    const std::string utf8 = text.toStdString();
    m_mustache = std::make_unique<Mustache>(utf8);
    if (!m_mustache->is_valid())
        throw ReportTemplateError(withLineNumber(m_mustache->error_message(), utf8));
}

ReportTemplate::~ReportTemplate() = default;
ReportTemplate::ReportTemplate(ReportTemplate &&) noexcept = default;

QList<ReportTemplate::Page> ReportTemplate::render(const ReportData &data) const
{
    auto renderPage = [this, &data](const ReportMasterRow *header) {
        Page page;
        RowConverter converter(page);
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
        if (!data.masterName.isEmpty())
            top.set(data.masterName.toStdString(), band);
        page.html = QString::fromStdString(m_mustache->render(top));
        if (!m_mustache->is_valid())
            throw ReportTemplateError(QString::fromStdString(m_mustache->error_message()));
        return page;
    };

    QList<Page> pages;
    if (data.rows.isEmpty())
        pages << renderPage(nullptr);
    for (const ReportMasterRow &header : data.rows)
        pages << renderPage(&header);
    return pages;
}
