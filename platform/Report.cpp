#include "platform/Report.h"

#include "platform/Errors.h"
#include "platform/PreparedReport.h"
#include "platform/ProgramFolder.h"
#include "platform/ReportDesigner.h"
#include "platform/ReportOutput.h"
#include "platform/ReportPreparation.h"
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
    return QFileInfo(name).suffix().isEmpty() ? name + QStringLiteral(".html") : name;
}

QString Report::pathOf(const QString &fileName) { return QDir(ProgramFolder::path()).filePath(fileName); }

void Report::startNewTemplate(const QString &name)
{
    m_templateName = fileNameOf(name);
    m_templatePath = pathOf(m_templateName);
    m_templateText.clear();
    m_prepared.reset();
}

bool Report::loadFromFile(const QString &name)
{
    const QString fileName = fileNameOf(name);
    const QString path = pathOf(fileName);
    QFile file(path);
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    // Refused before it is read: a huge file would hold the program for minutes.
    if (info.size() > ReportTemplate::MaxBytes)
        throw AppError(templateErrorText(path, ReportTemplate::tooLargeText()));
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("报表模板 %1 无法读取：%2").arg(path, file.errorString()));
    m_templateText = QString::fromUtf8(file.readAll());
    m_templateName = fileName;
    m_templatePath = path;
    return true;
}

QString Report::templateErrorText(const QString &file, const QString &reason)
{
    return QStringLiteral("报表模板 %1 有错误：%2").arg(file, reason);
}

void Report::fetch() { m_fetched = std::make_unique<ReportData>(readData()); }

void Report::prepare()
{
    m_prepared.reset();
    const std::unique_ptr<ReportData> data = std::move(m_fetched);
    try {
        const ReportTemplate reportTemplate(m_templateText);
        m_prepared = prepareOffTheUserInterface(reportTemplate, data ? *data : readData());
    } catch (const ReportTemplateError &error) {
        throw AppError(templateErrorText(m_templatePath, error.text()));
    }
}

const PreparedReport &Report::preparedPages()
{
    if (!m_prepared)
        prepare();
    return *m_prepared;
}

void Report::showPreview()
{
    const PreparedReport &pages = preparedPages();
    const ReportRun run{m_templateName, pages.pageLayout(), pages.pageCount()};
    reportOutput().preview(run, pages, [this](const QPageLayout &layout) {
        runGuarded([this, &layout] { printPages(layout); });
    });
}

void Report::print() { printPages(preparedPages().pageLayout()); }

void Report::printPages(const QPageLayout &layout)
{
    const PreparedReport &pages = preparedPages();
    const ReportRun run{m_templateName, layout, pages.pageCount()};
    std::unique_ptr<QPrinter> printer =
        m_showPrintDialog ? reportOutput().choosePrinter(run) : reportOutput().defaultPrinter(run);
    if (!printer)
        return;
    if (!pages.paint(*printer, pages.printOrder(*printer))) {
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
