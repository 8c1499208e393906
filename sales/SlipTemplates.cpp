/*
 * Turns a paper type and a picture choice into a report template path, and reads both from the
 * global settings when a print asks for its template.
 */
#include "sales/SlipTemplates.h"

#include "core/Global.h"

QString slipTemplateName(const QString &paperType, bool withPicture)
{
    QString base = QStringLiteral("sdg4");
    if (paperType == QStringLiteral("2"))
        base = QStringLiteral("sdg");
    else if (paperType == QStringLiteral("3"))
        base = QStringLiteral("sdg3");
    // For example, "3" with the picture gives report/sdg3em.html, and any unlisted type without it
    // gives report/sdg4.html.
    return QStringLiteral("report/%1%2.html").arg(base, withPicture ? QStringLiteral("em") : QString());
}

QString chosenSlipTemplate(PictureVariant variant)
{
    const bool withPicture =
        variant == PictureVariant::WhenPrintingPicture && GlobalSettings->PrintQrCode == QStringLiteral("是");
    return slipTemplateName(GlobalSettings->PaperType, withPicture);
}
