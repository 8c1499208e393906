/*
 * Opens a modal window where a report's template text is edited beside its pages, as they would
 * print. The window reads the report's data once, when it opens, so every preview shows those
 * rows. Each edit restarts a single-shot timer, and when it fires refreshPreview() parses the text
 * and lays out new pages. The stacked view then shows either the pages or the parser's message.
 * The preview widget asks paintPages() to draw whatever pages are current. Save parses again and
 * writes the file only when the text parses, then passes the text back to the report.
 */
#include "platform/ReportDesigner.h"

#include "platform/Errors.h"
#include "platform/PreparedReport.h"
#include "platform/Prompts.h"
#include "platform/Report.h"
#include "platform/ReportTemplate.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QSaveFile>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// The preview follows the text once typing pauses this long.
constexpr int TypingPauseMs = 400;
} // namespace

ReportDesigner::ReportDesigner(QObject *parent) : QObject(parent) {}

void ReportDesigner::design(Report &report)
{
    QWidget *parentWindow = QApplication::activeWindow();
    // When no window is active, the designer's own parent is used if it is a widget; otherwise the
    // dialog has no parent.
    if (!parentWindow)
        parentWindow = qobject_cast<QWidget *>(parent());
    ReportDesignerDialog dialog(report, parentWindow);
    dialog.exec();
}

ReportDesignerDialog::ReportDesignerDialog(Report &report, QWidget *parent)
    : QDialog(parent), m_report(report), m_data(report.readData()), m_printer(new QPrinter(QPrinter::HighResolution))
{
    setObjectName(QStringLiteral("ReportDesignerDialog"));
    setWindowTitle(report.templateName());
    setModal(true);
    resize(1100, 720);

    m_editor = new QPlainTextEdit(this);
    m_editor->setObjectName(QStringLiteral("designerText"));
    m_editor->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The text is set before the textChanged connection below, so loading it starts no timer.
    m_editor->setPlainText(report.templateText());

    m_view = new QStackedWidget(this);
    m_preview = new QPrintPreviewWidget(m_printer, m_view);
    m_preview->setObjectName(QStringLiteral("designerPreview"));
    m_message = new QLabel(m_view);
    m_message->setObjectName(QStringLiteral("designerMessage"));
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_view->addWidget(m_preview);
    m_view->addWidget(m_message);

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(m_editor);
    splitter->addWidget(m_view);
    splitter->setSizes({550, 550});

    m_save = new QPushButton(QStringLiteral("保存"), this);
    m_save->setObjectName(QStringLiteral("designerSave"));
    m_close = new QPushButton(QStringLiteral("关闭"), this);
    m_close->setObjectName(QStringLiteral("designerClose"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_save);
    buttons->addWidget(m_close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);

    m_typingPause = new QTimer(this);
    m_typingPause->setSingleShot(true);
    m_typingPause->setInterval(TypingPauseMs);
    // Each change restarts the single-shot timer, so the pages follow 400 ms after the last
    // keystroke.
    connect(m_editor, &QPlainTextEdit::textChanged, m_typingPause, qOverload<>(&QTimer::start));
    connect(m_typingPause, &QTimer::timeout, this, &ReportDesignerDialog::refreshPreview);
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter *printer) { paintPages(*printer); });
    connect(m_save, &QPushButton::clicked, this, [this] { runGuarded([this] { save(); }); });
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);

    // The window opens on pages, or on the message, for the loaded text.
    refreshPreview();
}

ReportDesignerDialog::~ReportDesignerDialog()
{
    // The preview widget paints on the printer until it goes.
    delete m_preview;
    delete m_printer;
}

bool ReportDesignerDialog::showsPages() const { return m_view->currentWidget() == m_preview; }

void ReportDesignerDialog::refreshPreview()
{
    // A direct call, as from save(), cancels a pending refresh so the same text is not laid out
    // twice.
    m_typingPause->stop();
    try {
        const ReportTemplate reportTemplate(m_editor->toPlainText());
        m_pages = std::make_unique<PreparedReport>(reportTemplate, m_data);
        // The printer takes the template's paper before updatePreview, which paints through it.
        m_printer->setPageLayout(m_pages->pageLayout());
        m_view->setCurrentWidget(m_preview);
        m_preview->updatePreview();
    } catch (const ReportTemplateError &error) {
        // With no pages, paintPages draws nothing and save() refuses.
        m_pages.reset();
        m_message->setText(error.text());
        m_view->setCurrentWidget(m_message);
    }
    // This is emitted after both a layout and a parse error.
    emit previewRefreshed();
}

void ReportDesignerDialog::paintPages(QPrinter &printer)
{
    if (m_pages)
        m_pages->paint(printer, m_pages->allPages());
}

bool ReportDesignerDialog::save()
{
    // An unparseable text returns false with its message shown and the file untouched.
    refreshPreview();
    if (!m_pages)
        return false;
    const QString path = m_report.templatePath();
    // The path is empty until a template is loaded or started.
    if (path.isEmpty())
        throw AppError(QStringLiteral("没有载入报表模板，无法保存。"));
    const QString text = m_editor->toPlainText();
    // QSaveFile writes beside the target and replaces it only on commit, so a failure leaves the
    // old file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        throw AppError(QStringLiteral("报表模板 %1 无法保存：%2").arg(path, file.errorString()));
    // The report gets the new text only after the commit; its prepared pages are not touched.
    m_report.setTemplateText(text);
    return true;
}
