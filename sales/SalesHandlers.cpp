#include "sales/SalesHandlers.h"

#include "core/MainWindow.h"
#include "sales/SlipEntry.h"

void installSalesHandlers(TFormmain &window)
{
    new SlipEntry(window);
}
