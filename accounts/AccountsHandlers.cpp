/*
 * Creates the receipts page; the window, as its QObject parent, owns it.
 */
#include "accounts/AccountsHandlers.h"

#include "accounts/ReceiptsPage.h"
#include "core/MainWindow.h"

void installAccountsHandlers(TFormmain &window)
{
    new ReceiptsPage(window);
}
