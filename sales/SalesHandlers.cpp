#include "sales/SalesHandlers.h"

#include "core/MainWindow.h"
#include "sales/CustomersAndGoods.h"
#include "sales/ShortLists.h"
#include "sales/SlipEntry.h"

void installSalesHandlers(TFormmain &window)
{
    new SlipEntry(window);
    new CustomersAndGoods(window);
    new ShortLists(window);
}
