#pragma once
#include "platform/ReportData.h"

#include <QDialog>
#include <QObject>
#include <QString>
#include <memory>

class PreparedReport;
class QLabel;
class QPlainTextEdit;
class QPrintPreviewWidget;
class QPrinter;
class QPushButton;
class QStackedWidget;
class QTimer;
class Report;

// The designer component: opens the designer window on a report's template.
class ReportDesigner : public QObject {
    Q_OBJECT
public:
    explicit ReportDesigner(QObject *parent = nullptr);
    // Returns when the window closes.
    void design(Report &report);
};

// The designer window: the template's text beside its pages as they would
// print, filled from the report's data as it stands. "保存" writes the text
// back to the template's file, "关闭" drops what was not saved.
class ReportDesignerDialog : public QDialog {
    Q_OBJECT
public:
    ReportDesignerDialog(Report &report, QWidget *parent = nullptr);
    ~ReportDesignerDialog() override;

    QPlainTextEdit *editor() const { return m_editor; }
    QPrintPreviewWidget *preview() const { return m_preview; }
    // The parser's message, shown in place of the pages.
    QLabel *message() const { return m_message; }
    bool showsPages() const;
    QPushButton *saveButton() const { return m_save; }
    QPushButton *closeButton() const { return m_close; }

    // Lays the pages out again from the text at once.
    void refreshPreview();
    // Saves a text that can be parsed; false otherwise (its message stays shown).
    bool save();

signals:
    void previewRefreshed();

private:
    void paintPages(QPrinter &printer);

    Report &m_report;
    ReportData m_data;
    std::unique_ptr<PreparedReport> m_pages;
    QPlainTextEdit *m_editor;
    QStackedWidget *m_view;
    QPrintPreviewWidget *m_preview;
    QLabel *m_message;
    QPushButton *m_save;
    QPushButton *m_close;
    QTimer *m_typingPause;
    QPrinter *m_printer;
};
