#include "sales/SalesHandlers.h"

#include "core/MainWindow.h"
#include "sales/SlipEntry.h"
#include "sales/SlipKeeper.h"

void installSalesHandlers(TFormmain &window)
{
    new SlipEntry(window);
    new SlipKeeper(window);
}
