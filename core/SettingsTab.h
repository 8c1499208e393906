#pragma once

class TFormmain;

// Loading of the settings page and of the company settings on the master-data page.
namespace SettingsTab {
void load(TFormmain &window);
void loadCompanySettings(TFormmain &window);
}
