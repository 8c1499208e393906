#include "calling/CallingHandlers.h"

#include "accounts/AccountsHandlers.h"
#include "calling/AnnouncerLoop.h"
#include "calling/AnnouncerTray.h"
#include "calling/CallActions.h"
#include "calling/CalledNamesLog.h"
#include "calling/VoiceTab.h"
#include "calling/WaitingList.h"
#include "core/CoreHandlers.h"
#include "core/MainWindow.h"
#include "sales/SalesHandlers.h"

void installSharedCallingHandlers(TFormmain &window)
{
    new WaitingList(window);
    new CalledNamesLog(window);
    // The desk creates its own CallActions subclass before this runs.
    if (!window.findChild<CallActions *>(QString(), Qt::FindDirectChildrenOnly))
        new CallActions(window);
    // The desk creates its own VoiceTab subclass before this runs.
    if (!window.findChild<VoiceTab *>(QString(), Qt::FindDirectChildrenOnly))
        new VoiceTab(window);
}

void installAnnouncerHandlers(TFormmain &window)
{
    installCoreHandlers(window);
    installSharedCallingHandlers(window);
    new AnnouncerLoop(window);
    new AnnouncerTray(window);
    installSalesHandlers(window);
    installAccountsHandlers(window);
}
