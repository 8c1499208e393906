#include "accounts/AccountsHandlers.h"

#include "core/MainWindow.h"

void installAccountsHandlers(TFormmain &window)
{
    Q_UNUSED(window);
}
