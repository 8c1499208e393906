#include "core/CoreHandlers.h"

#include "core/MainWindow.h"
#include "core/OperatorsPage.h"

void installCoreHandlers(TFormmain &window)
{
    installOperators(window);
}
