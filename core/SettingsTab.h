#pragma once

class QString;
class TFormmain;

// Loading of the settings page and of the company settings on the master-data page.
namespace SettingsTab {
void load(TFormmain &window);
void loadCompanySettings(TFormmain &window);
// The print picture's path in Edit28 and, when the file exists, its picture
// in Image1; throws AppError when that file is no readable picture.
void showPrintPicture(TFormmain &window, const QString &file);
}
