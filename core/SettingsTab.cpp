/*
 * Copies GlobalSettings into the settings page and the company fields of the master-data page, and
 * opens the remark and payment-method lists.
 */
#include "core/SettingsTab.h"

#include "core/DataMod.h"
#include "core/Global.h"
#include "core/ListStatements.h"
#include "core/MainWindow.h"
#include "platform/Errors.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPixmap>

// Loading sets boxes and radios the way a click would: a control whose state
// changes runs its handler, so stored values that no control can show
// become the values the controls stand for.
namespace SettingsTab {

void showPrintPicture(TFormmain &w, const QString &file)
{
    w.Edit28->setText(file);
    // A missing file leaves the path shown and the old picture in place; a file that exists but
    // cannot be read throws.
    if (!QFileInfo::exists(file))
        return;
    QImageReader reader(file);
    const QImage picture = reader.read();
    if (picture.isNull())
        throw AppError(reader.errorString());
    w.Image1->setScaledContents(true);
    w.Image1->setPixmap(QPixmap::fromImage(picture));
}

namespace {

QRadioButton *paperRadio(TFormmain &w, const QString &paperType)
{
    if (paperType == QLatin1String("2"))
        return w.rba2;
    if (paperType == QLatin1String("3"))
        return w.rba3;
    return w.rba4;
}

} // namespace

void load(TFormmain &w)
{
    const TGlobal &settings = *GlobalSettings;
    ListStatements::open(DemoDM->qbzcx, ListStatements::Remarks);
    // Checking a radio that was not checked runs its paper handler, which also resets the lines
    // per page.
    paperRadio(w, settings.PaperType)->setChecked(true);
    ListStatements::open(DemoDM->qfk, ListStatements::PaymentMethods);
    showPrintPicture(w, settings.PrintPicture);
    w.ccbb1->setChecked(settings.PrintQrCode == QStringLiteral("是"));
    w.cbsavedy->setChecked(settings.PrintOnSaveOnly == QStringLiteral("是"));
    w.edyfs->setText(settings.SaveOnlyCopies);
    // findText gives -1 for a value not in the list, which leaves the combo with no item.
    // activated does not fire, so nothing is saved.
    w.cbxsd->setCurrentIndex(w.cbxsd->findText(settings.AmountDecimals));
}

void loadCompanySettings(TFormmain &w)
{
    const TGlobal &settings = *GlobalSettings;
    w.Edit29->setText(settings.CompanyName);
    w.Edit30->setText(settings.CompanyPhone);
    w.Edit31->setText(settings.CompanyAddress);
    // Only Y checks these boxes; any other stored value unchecks them, and a change then saves Y
    // or N back through the box handlers.
    w.cbdy->setChecked(settings.PrintOnSlipSave == QLatin1String("Y"));
    w.cbdj->setChecked(settings.RememberCustomerPrice == QLatin1String("Y"));
}

} // namespace SettingsTab
