/*
 * Drives the report designer from a test: it types characters as key events, waits for the preview
 * to refresh, and reads the preview's pages back as text through a temporary PDF.
 */
#include "support/DesignerPages.h"

#include "platform/ReportDesigner.h"
#include "support/PdfReadBack.h"
#include "support/Waiting.h"

#include <QPlainTextEdit>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

void typeText(QWidget *widget, const QString &text)
{
    // Each QChar is a click with Key_unknown carrying the character as text, so any script arrives
    // as typed text.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

bool typeIntoDesigner(ReportDesignerDialog &dialog, int position, const QString &text)
{
    QTextCursor cursor = dialog.editor()->textCursor();
    cursor.setPosition(position);
    dialog.editor()->setTextCursor(cursor);
    QSignalSpy refreshed(&dialog, &ReportDesignerDialog::previewRefreshed);
    typeText(dialog.editor(), text);
    return refreshed.wait(WaitForConditionMs);
}

QStringList designerPreviewPages(ReportDesignerDialog &dialog)
{
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("preview.pdf"));
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        emit dialog.preview()->paintRequested(&printer);
    }
    return PdfReadBack::pageTexts(pdf);
}
