/*
 * Checks the current operator against the administrator code and the rights text in the main
 * window, and tells the user when a check fails.
 */
#include "core/Rights.h"

#include "core/DataMod.h"
#include "core/MainWindow.h"
#include "platform/Prompts.h"

const QStringList &AllRightNames()
{
    static const QStringList names{RightAll,         RightSlipSave, RightModifyDelete, RightQuery,
                                   RightCancelAudit, RightExport,   RightMasterData};
    return names;
}

bool AdministratorGate()
{
    if (CurrentOperatorCode == AdministratorCode)
        return true;
    showMessage(QStringLiteral("您不是") + AdministratorCode + QStringLiteral("操作员没有此功能"));
    return false;
}

bool RequireRight(const QString &right)
{
    // Without a main window the list is empty, as in the announcer.
    const QStringList lines =
        Formmain ? Formmain->Memo2->toPlainText().split(QLatin1Char('\n')) : QStringList();
    // Each line must equal a right name exactly; surrounding spaces or a partial name do not grant
    // the right.
    for (const QString &line : lines)
        if (line == RightAll || line == right)
            return true;
    showMessage(QStringLiteral("您没有此权限！"));
    return false;
}
