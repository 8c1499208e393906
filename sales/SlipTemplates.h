#pragma once
#include <QString>

// Whether a print may take the picture variant of its template: the till's
// prints (with preview, save-only) and the designer beside the slip buttons
// do, the direct print and the reprint never do.
enum class PictureVariant { Never, WhenPrintingPicture };

// The slip template for a paper type, relative to the program folder:
// "2" the 58 mm paper without unit price, "3" the 80 mm paper, any other
// text the 58 mm paper with unit price; the picture variant ends in "em".
QString slipTemplateName(const QString &paperType, bool withPicture);

// The template the settings choose: PaperType, and the picture variant when
// the print takes it and PrintQrCode is "是".
QString chosenSlipTemplate(PictureVariant variant);

// The template the settings page's designer button opens, whatever the paper.
inline const QString DesignerSlipTemplate = QStringLiteral("report/sdg.html");
