#include "core/SettingsTab.h"

#include "core/MainWindow.h"

namespace SettingsTab {

void load(TFormmain &) {}

void loadCompanySettings(TFormmain &) {}

} // namespace SettingsTab
