#include "calling/CallingHandlers.h"

#include "core/CoreHandlers.h"
#include "core/MainWindow.h"

void installSharedCallingHandlers(TFormmain &window)
{
    Q_UNUSED(window);
}

void installAnnouncerHandlers(TFormmain &window)
{
    installCoreHandlers(window);
    installSharedCallingHandlers(window);
}
