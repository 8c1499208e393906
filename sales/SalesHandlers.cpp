#include "sales/SalesHandlers.h"

#include "core/MainWindow.h"

void installSalesHandlers(TFormmain &window)
{
    Q_UNUSED(window);
}
