#pragma once
#include <QString>
#include <QStringList>

class QWidget;
class ReportDesignerDialog;

// Types text as key presses, whatever its script.
void typeText(QWidget *widget, const QString &text);

// Types text into the designer's editor at position and waits until the
// preview has followed; false when it did not.
bool typeIntoDesigner(ReportDesignerDialog &dialog, int position, const QString &text);

// The text of each page the designer's preview shows, painted into a PDF
// file and read back.
QStringList designerPreviewPages(ReportDesignerDialog &dialog);
