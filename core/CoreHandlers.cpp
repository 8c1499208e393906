/*
 * Creates a SettingsPage for the window, then installs the operators' handlers.
 */
#include "core/CoreHandlers.h"

#include "core/MainWindow.h"
#include "core/OperatorsPage.h"
#include "core/SettingsPage.h"

void installCoreHandlers(TFormmain &window)
{
    new SettingsPage(window);
    installOperators(window);
}
