#include "sales/SalesHandlers.h"

#include "core/MainWindow.h"
#include "sales/CustomersAndGoods.h"
#include "sales/SalesAnalysis.h"
#include "sales/PrintPictureSetting.h"
#include "sales/ReconnectedSlip.h"
#include "sales/ShortLists.h"
#include "sales/SlipDetailQuery.h"
#include "sales/SlipEntry.h"
#include "sales/SlipKeeper.h"
#include "sales/SlipPrintTables.h"
#include "sales/SlipPrinting.h"
#include "sales/SlipSummaryQuery.h"

// Creates one of each sales handler and drops the pointers. Handlers built on QObject(&window) are
// children of the window, which holds them, and they are found later by object name, as
// SlipEntry::of does.
void installSalesHandlers(TFormmain &window)
{
    new SlipEntry(window);
    new SlipKeeper(window);
    new ReconnectedSlip(window);
    new SlipPrintTables(window);
    new SlipPrinting(window);
    new SlipDetailQuery(window);
    new SlipSummaryQuery(window);
    new SalesAnalysis(window);
    new CustomersAndGoods(window);
    new ShortLists(window);
    new PrintPictureSetting(window);
}
