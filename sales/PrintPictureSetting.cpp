/*
 * Handles the print-picture group's two buttons. Choosing a file sets PictureBmpFile, converting a
 * .jpg to the bitmap work file first, has PrintPicture build the JPEG work file, shows it and
 * stores Edit28's text as the setting; clearing empties the field, the preview and the setting.
 * Both save the settings at once.
 */
#include "sales/PrintPictureSetting.h"

#include "core/DataMod.h"
#include "core/Global.h"
#include "core/HandlerWiring.h"
#include "core/MainWindow.h"
#include "core/SettingsTab.h"
#include "platform/Prompts.h"
#include "sales/PrintPicture.h"

#include <QFileInfo>

namespace {

// OpenPictureDialog1
const QString DialogCaption = QStringLiteral("导入照片窗口----") + TFormmain::DeskTitle;
const QString PictureFilter = QStringLiteral("All (*.jpg;*.jpeg;*.bmp;*.png)|*.jpg;*.jpeg;*.bmp;*.png|JPEG Image File "
                                             "(*.jpg)|*.jpg|JPEG Image File (*.jpeg)|*.jpeg|Bitmaps (*.bmp)|*.bmp|"
                                             "Png(*.png)|*.png");

} // namespace

PrintPictureSetting::PrintPictureSetting(TFormmain &window) : QObject(&window), m_window(window)
{
    setObjectName(QStringLiteral("PrintPictureSetting"));
    connectClicked(window.BitBtn42, this, &PrintPictureSetting::BitBtn42Click);
    connectClicked(window.BitBtn43, this, &PrintPictureSetting::BitBtn43Click);
}

void PrintPictureSetting::BitBtn42Click()
{
    TFormmain &w = m_window;
    const QString chosen = prompts().openFileName(DialogCaption, QString(), PictureFilter);
    if (chosen.isEmpty())
        return;
    PictureBmpFile = chosen;
    // Only the suffix JPG in any letter case goes through the bitmap work file; a ".jpeg", ".bmp"
    // or ".png" file is handed to PreparePrintPicture directly.
    if (QFileInfo(chosen).suffix().toUpper() == QLatin1String("JPG")) {
        PictureBmpFile = PrintPicture::bitmapWorkFile();
        PrintPicture::JpegFileToBmp(chosen, PictureBmpFile);
    }
    PictureJpgFile = PrintPicture::jpegWorkFile();
    // The setting follows only a picture that was made, so a failed choice
    // never brings an older work file back onto the slips.
    PrintPicture::PreparePrintPicture({w.SourceImageEnView, w.DestImageEnView, w.cmbFilter});
    SettingsTab::showPrintPicture(w, PictureJpgFile);
    // The setting is taken from Edit28's text after the call above, not from chosen.
    GlobalSettings->PrintPicture = w.Edit28->text();
    GlobalSettings->SaveSettings();
}

void PrintPictureSetting::BitBtn43Click()
{
    TFormmain &w = m_window;
    w.Edit28->clear();
    w.Image1->clear();
    // The work files in the program folder stay on disk; with the setting empty, slipPicture finds
    // no file named and falls back to the shipped logo.bmp.
    GlobalSettings->PrintPicture.clear();
    GlobalSettings->SaveSettings();
    showMessage(QStringLiteral("清除成功"));
}
