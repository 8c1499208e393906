/*
 * Loads a report template's text from the program folder, fills it with data from the report's
 * source, and hands the laid-out pages to the preview, the printer or the designer. Data goes one
 * way: fetch() or readData() gives a ReportData, prepare() lays it out with a ReportTemplate
 * parsed from m_templateText, and preparedPages() prepares lazily when nothing is laid out yet.
 * The last prepared pages, their template and their data are set together, so that relayout() can
 * lay the same rows out on another paper. Template errors reach callers as AppError.
 */
#include "platform/Report.h"

#include "platform/Errors.h"
#include "platform/PreparedReport.h"
#include "platform/ProgramFolder.h"
#include "platform/ReportDesigner.h"
#include "platform/ReportName.h"
#include "platform/ReportOutput.h"
#include "platform/ReportPreparation.h"
#include "platform/ReportProgress.h"
#include "platform/ReportTemplate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>

Report::Report(QObject *parent) : QObject(parent) {}

Report::~Report() = default;

void Report::setDataSource(std::shared_ptr<ReportDataSource> source) { m_source = std::move(source); }

ReportData Report::readData() const { return m_source ? m_source->read() : ReportData{}; }

void Report::setDesigner(ReportDesigner *designer) { m_designer = designer; }

QString Report::fileNameOf(const QString &name)
{
    // Only a name with no extension gets one: "report/sdg" becomes "report/sdg.html", while
    // "report/sdg.htm" stays as it is.
    return QFileInfo(name).suffix().isEmpty() ? name + QStringLiteral(".html") : name;
}

// QDir::filePath returns an absolute name unchanged, so only relative names land in the program
// folder.
QString Report::pathOf(const QString &fileName) { return QDir(ProgramFolder::path()).filePath(fileName); }

void Report::startNewTemplate(const QString &name)
{
    m_templateName = fileNameOf(name);
    m_templatePath = pathOf(m_templateName);
    m_templateText.clear();
    // Dropping the pages makes the next preview or print prepare from the new, empty text.
    m_prepared.reset();
}

bool Report::loadFromFile(const QString &name)
{
    const QString fileName = fileNameOf(name);
    const QString path = pathOf(fileName);
    QFile file(path);
    const QFileInfo info(path);
    // A missing path, or a folder, returns before any member changes.
    if (!info.isFile())
        return false;
    // Refused before it is read: a huge file would hold the program for minutes.
    if (info.size() > ReportTemplate::MaxBytes)
        throw AppError(templateErrorText(path, ReportTemplate::tooLargeText()));
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("报表模板 %1 无法读取：%2").arg(path, file.errorString()));
    // Name, path and text change only after a successful read, so a throw above leaves the earlier
    // template in place.
    m_templateText = QString::fromUtf8(file.readAll());
    m_templateName = fileName;
    m_templatePath = path;
    return true;
}

QString Report::templateErrorText(const QString &file, const QString &reason)
{
    return QStringLiteral("报表模板 %1 有错误：%2").arg(file, reason);
}

void Report::fetch()
{
    m_fetched = std::make_unique<ReportData>(readData());
    // Keys belong to the data they came with, so the caller sets them again after each fetch.
    m_keys.clear();
}

QString Report::headerText(const QString &field) const
{
    // Data fetched but not yet prepared wins over the data of the last prepare. A missing field
    // gives an empty string.
    const ReportData *data = m_fetched ? m_fetched.get() : m_preparedData.get();
    if (!data || data->rows.isEmpty())
        return {};
    return data->rows.first().fields.value(field).toString();
}

QString Report::documentName() const
{
    const QString fallback = QFileInfo(m_templateName).completeBaseName();
    // With no title in the text, "report/sdg.html" falls back to "sdg".
    return ReportName::documentName(ReportName::titleOf(m_templateText, fallback), m_keys);
}

void Report::prepare()
{
    m_prepared.reset();
    m_preparedTemplate.reset();
    m_preparedData.reset();
    // The fetched data is used up here, so a later prepare reads the source again. A prepare that
    // throws drops it too.
    std::unique_ptr<ReportData> data = std::move(m_fetched);
    if (!data)
        data = std::make_unique<ReportData>(readData());
    try {
        auto reportTemplate = std::make_unique<ReportTemplate>(m_templateText);
        m_prepared = prepareOffTheUserInterface(*reportTemplate, *data);
        // The template and data are kept only once layout succeeded, so these three members are
        // either all set or all empty.
        m_preparedTemplate = std::move(reportTemplate);
        m_preparedData = std::move(data);
    } catch (const ReportTemplateError &error) {
        throw AppError(templateErrorText(m_templatePath, error.text()));
    }
}

const PreparedReport *Report::relayout(const QPageLayout &layout)
{
    // Before any successful prepare this returns null.
    if (!m_prepared || !m_preparedTemplate || !m_preparedData)
        return m_prepared.get();
    // The pages shown stay until the new ones are ready.
    m_prepared = prepareOffTheUserInterface(*m_preparedTemplate, *m_preparedData,
                                            m_preparedTemplate->paper().chosen(layout));
    return m_prepared.get();
}

const PreparedReport &Report::preparedPages()
{
    // This may throw AppError through prepare().
    if (!m_prepared)
        prepare();
    return *m_prepared;
}

void Report::showPreview()
{
    const PreparedReport &pages = preparedPages();
    // The preview starts on the layout the template chose.
    const ReportRun run{m_templateName, pages.pageLayout(), pages.pageCount(), documentName()};
    reportOutput().preview(
        run, pages,
        [this](const QPageLayout &layout) { runGuarded([this, &layout] { printPages(layout); }); },
        [this](const QPageLayout &layout) -> const ReportPages * { return relayout(layout); });
}

void Report::print() { printPages(preparedPages().pageLayout()); }

void Report::printPages(const QPageLayout &layout)
{
    const PreparedReport &pages = preparedPages();
    const ReportRun run{m_templateName, layout, pages.pageCount(), documentName()};
    std::unique_ptr<QPrinter> printer =
        m_showPrintDialog ? reportOutput().choosePrinter(run) : reportOutput().defaultPrinter(run);
    if (!printer)
        return;
    // The order's length sizes the progress window.
    const QList<int> order = pages.printOrder(*printer);
    ReportProgress progress(QStringLiteral("打印"), QStringLiteral("正在打印"), int(order.size()));
    const ReportPrintResult result = pages.paint(*printer, order, progress.stepper());
    // Only a printer that never started is reported; other results return quietly.
    if (result == ReportPrintResult::NotStarted) {
        const QString name = printer->printerName();
        throw AppError(name.isEmpty() ? QStringLiteral("打印机无法开始打印！")
                                      : QStringLiteral("打印机“%1”无法开始打印！").arg(name));
    }
}

void Report::design()
{
    if (!m_designer)
        throw AppError(QStringLiteral("没有报表设计器。"));
    m_designer->design(*this);
}
