/*
 * Handles the waiting list, the table x_waitb, through DemoDM's shared queries. qwcx holds the
 * list shown in DBGrid13, and qin and qup run the inserts, updates and deletes, after which the
 * list is opened again. Row actions read qwcx's current row and do nothing when the list is closed
 * or empty. A grid click stores the row's iid in the global SelectedRowId, which the rename reads
 * back to find its row again.
 */
#include "calling/WaitingList.h"

#include "calling/CallRecords.h"
#include "core/HandlerWiring.h"
#include "core/DataMod.h"
#include "core/MainWindow.h"
#include "core/MyClass.h"
#include "core/TextWidths.h"
#include "core/dyzl.h"
#include "core/xgxmz.h"
#include "platform/Clock.h"
#include "platform/Prompts.h"

#include <QCursor>
#include <QMenu>

namespace {
const QString AskCaption = QStringLiteral("询问");
} // namespace

WaitingList::WaitingList(TFormmain &window) : QObject(&window), m_window(window)
{
    connectClicked(window.BitBtn71, this, &WaitingList::BitBtn71Click);
    connectClicked(window.BitBtn72, this, &WaitingList::BitBtn72Click);
    connectClicked(window.BitBtn73, this, &WaitingList::BitBtn73Click);
    connectClicked(window.BitBtn74, this, &WaitingList::BitBtn74Click);
    connectClicked(window.BitBtn76, this, &WaitingList::BitBtn76Click);
    connectClicked(window.BitBtn77, this, &WaitingList::BitBtn77Click);
    connectTriggered(window.MenuItem1, this, &WaitingList::MenuItem1Click);
    connectTriggered(window.MenuItem3, this, &WaitingList::MenuItem3Click);
    connect(window.DBGrid13, &KqrGrid::cellClicked, this,
            [this] { runGuarded([this] { DBGrid13CellClick(); }); });
    // Backup and restore close every list: show the file's list again, so
    // that the calls find the people waiting without a refresh.
    connect(DemoDM, &TDemoDM::reconnected, this, [this] { runGuarded([this] { BitBtn74Click(); }); });
    // Typing is capped at the width TextWidths gives a person's name.
    window.Edit50->setMaxLength(TextWidths::PersonName);
}

bool WaitingList::listHasRows() const
{
    // Both checks are needed: a closed or empty query has no current row to read iid or xm from.
    return DemoDM->qwcx->isOpen() && !DemoDM->qwcx->isEmpty();
}

void WaitingList::BitBtn71Click()
{
    // Only a really empty edit is refused; blanks register an empty name.
    if (m_window.Edit50->text().isEmpty()) {
        showMessage(QStringLiteral("登记姓名不能为空！"));
        m_window.Edit50->setFocus();
        return;
    }
    Query *q = DemoDM->qin;
    q->close();
    q->setSql(QStringLiteral("insert into x_waitb(xm,drq,sj,zt)"));
    q->addSql(QStringLiteral(" values(:xm,:drq,:sj,:zt) "));
    q->setParam(QStringLiteral("xm"), m_window.Edit50->text().trimmed());
    // Date and time go into separate columns, drq and sj; zt starts as "否".
    q->setParam(QStringLiteral("drq"), Clock::today());
    q->setParam(QStringLiteral("sj"), Clock::now());
    q->setParam(QStringLiteral("zt"), QStringLiteral("否"));
    q->execSql();
    m_window.Edit50->clear();
    m_window.Edit50->setFocus();
    m_window.openWaitingList();
}

void WaitingList::BitBtn72Click()
{
    if (!listHasRows())
        return;
    Query *list = DemoDM->qwcx;
    // The id is read before the dialog opens, from the same row whose name fills the dialog.
    const QVariant iid = list->field(QStringLiteral("iid"));
    TFormxgxmz dialog(&m_window);
    dialog.Edit50->setText(list->fieldText(QStringLiteral("xm")));
    if (dialog.exec() != QDialog::Accepted)
        return;
    Query *q = DemoDM->qup;
    q->close();
    q->setSql(QStringLiteral("update x_waitb set xm= :xm where iid= :iid "));
    q->setParam(QStringLiteral("xm"), dialog.Edit50->text().trimmed());
    q->setParam(QStringLiteral("iid"), iid);
    q->execSql();
    // Reopening moves the cursor, so the list is positioned again by SelectedRowId, the id the
    // last grid click stored, and not by the local iid.
    list->reopen();
    list->locate(QStringLiteral("iid"), SelectedRowId);
}

void WaitingList::BitBtn73Click()
{
    m_window.popdel->popup(QCursor::pos());
}

void WaitingList::MenuItem1Click()
{
    if (!listHasRows())
        return;
    Query *list = DemoDM->qwcx;
    if (!prompts().question(AskCaption, QStringLiteral("您确定要删除你选择的这一行记录吗？姓名为：")
                                            + list->fieldText(QStringLiteral("xm"))))
        return;
    // The id and the name in the question come from the same current row, so the row deleted is
    // the one named.
    CallRecords::deleteWaitingRow(list->field(QStringLiteral("iid")));
    m_window.openWaitingList();
}

void WaitingList::MenuItem3Click()
{
    if (!listHasRows())
        return;
    if (!prompts().question(AskCaption, QStringLiteral("所有的待呼叫的人员记录吗？")))
        return;
    Query *q = DemoDM->qup;
    q->close();
    // With no where clause, rows of every day are removed, not only the ones listed.
    q->setSql(QStringLiteral("delete from x_waitb  "));
    q->execSql();
    m_window.openWaitingList();
}

void WaitingList::BitBtn74Click()
{
    m_window.openWaitingList();
}

void WaitingList::BitBtn76Click()
{
    if (!listHasRows())
        return;
    ExportDbGridToXlsFromColumn1(DemoDM->qwcx, m_window.DBGrid13);
}

void WaitingList::BitBtn77Click()
{
    // Modal: the import form runs to its end before this returns, and the list is not opened again
    // here.
    TFormdyzl form(&m_window);
    form.exec();
}

void WaitingList::DBGrid13CellClick()
{
    if (!listHasRows())
        return;
    // Kept in a global, where the rename reads it back after reopening the list.
    SelectedRowId = DemoDM->qwcx->field(QStringLiteral("iid")).toInt();
}
