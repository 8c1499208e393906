#pragma once
#include <QString>
#include <QStringList>

class QWidget;
class ReportDesignerDialog;

// Types text as key presses, whatever its script.
void typeText(QWidget *widget, const QString &text);

// The text of each page the designer's preview shows, painted into a PDF
// file and read back.
QStringList designerPreviewPages(ReportDesignerDialog &dialog);
