#pragma once
#include "platform/ReportData.h"

#include <QObject>
#include <QPageLayout>
#include <QString>
#include <QStringList>
#include <memory>

class PreparedReport;
class ReportDesigner;
class ReportTemplate;

// A report component: loads a template, fills it from its data source,
// previews, prints, and opens the designer on the template.
class Report : public QObject {
    Q_OBJECT
public:
    explicit Report(QObject *parent = nullptr);
    ~Report() override;

    // The data the report reads afresh at every prepare.
    void setDataSource(std::shared_ptr<ReportDataSource> source);
    ReportData readData() const;
    // The designer that design() opens.
    void setDesigner(ReportDesigner *designer);

    // On: printing asks the printer dialog first. On at creation.
    bool showPrintDialog() const { return m_showPrintDialog; }
    void setShowPrintDialog(bool on) { m_showPrintDialog = on; }

    // Loads a UTF-8 template by name relative to the program folder; a name
    // without extension gets ".html". A missing file gives false and keeps
    // the template loaded before. An unreadable or oversized one throws AppError.
    bool loadFromFile(const QString &name);
    // An empty template under a name whose file does not exist yet; the
    // designer's save creates the file.
    void startNewTemplate(const QString &name);
    // The name as loaded ("report/sdg.html") and the file it came from; empty before any load.
    QString templateName() const { return m_templateName; }
    QString templatePath() const { return m_templatePath; }
    QString templateText() const { return m_templateText; }
    // The text the designer saved to the template's file.
    void setTemplateText(const QString &text) { m_templateText = text; }

    // Reads the data source now, for the next prepare: a print reads its
    // tables inside the transaction that fills them and lays out after it.
    // The document keys of the data before go with it.
    void fetch();
    // A field of the first header row of the data fetched or prepared last, as text.
    QString headerText(const QString &field) const;
    // What identifies the document printed (the slip number; the customer
    // and the period), for its name (ReportName).
    void setDocumentKeys(const QStringList &keys) { m_keys = keys; }
    // The preview window's title and the name its files are offered under.
    QString documentName() const;
    // Fills the template with the data fetched (or read now) and lays out its
    // pages off the user-interface thread. A template that cannot be parsed,
    // names an unknown paper or passes a limit throws AppError with its file
    // and the reason, before any layout.
    void prepare();
    // The pages of the last prepare; null before any.
    const PreparedReport *prepared() const { return m_prepared.get(); }
    // Lays the data of the last prepare out again on the paper a page setup
    // chose, with the progress window of a prepare; the new pages (the old
    // ones are gone), or null before any prepare. The next prepare takes the
    // template's paper again.
    const PreparedReport *relayout(const QPageLayout &layout);
    // Modal preview of the prepared pages; its print button prints as print() does.
    void showPreview();
    // Prints the prepared pages, through the printer dialog while showPrintDialog is on.
    // Throws AppError when the printer cannot start.
    void print();
    // Opens the designer on the loaded template.
    void design();

    // "报表模板 <file> 有错误：<reason>"
    static QString templateErrorText(const QString &file, const QString &reason);

private:
    // The file name as loaded and its path in the program folder.
    static QString fileNameOf(const QString &name);
    static QString pathOf(const QString &fileName);
    const PreparedReport &preparedPages();
    void printPages(const QPageLayout &layout);

    std::shared_ptr<ReportDataSource> m_source;
    ReportDesigner *m_designer = nullptr;
    bool m_showPrintDialog = true;
    QString m_templateName;
    QString m_templatePath;
    QString m_templateText;
    std::unique_ptr<PreparedReport> m_prepared;
    std::unique_ptr<ReportData> m_fetched;
    // What the last prepare laid out, kept for a page setup: the print tables
    // may hold another print's rows by then.
    std::unique_ptr<ReportTemplate> m_preparedTemplate;
    std::unique_ptr<const ReportData> m_preparedData;
    QStringList m_keys;
};
