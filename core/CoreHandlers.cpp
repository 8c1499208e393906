#include "core/CoreHandlers.h"

#include "core/MainWindow.h"

void installCoreHandlers(TFormmain &window)
{
    Q_UNUSED(window);
}
