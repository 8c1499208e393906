/*
 * Runs the log page. The constructor wires three buttons and two date buttons. BitBtn61Click fills
 * the shared query qpdcx with the log rows of a day range. Export and delete both act on whatever
 * qpdcx holds, and neither does anything while it is closed or empty. Delete removes qpdcx's
 * current row by iid through qdel, then clicks the query button so the grid reloads with the same
 * range.
 */
#include "calling/CalledNamesLog.h"

#include "core/HandlerWiring.h"
#include "core/DataMod.h"
#include "core/DateButton.h"
#include "core/MainWindow.h"
#include "core/MyClass.h"
#include "platform/DateFormats.h"
#include "platform/Prompts.h"

CalledNamesLog::CalledNamesLog(TFormmain &window) : QObject(&window), m_window(window)
{
    connectClicked(window.BitBtn61, this, &CalledNamesLog::BitBtn61Click);
    connectClicked(window.BitBtn62, this, &CalledNamesLog::BitBtn62Click);
    connectClicked(window.BitBtn70, this, &CalledNamesLog::BitBtn70Click);
    new DateButton(window.Edit43, window.BitBtn63, DateButton::focusOn(window.Edit44));
    new DateButton(window.Edit44, window.BitBtn64);
}

// Checking isOpen first means a page that was never queried counts as having no rows.
bool CalledNamesLog::logHasRows() const
{
    return DemoDM->qpdcx->isOpen() && !DemoDM->qpdcx->isEmpty();
}

void CalledNamesLog::BitBtn61Click()
{
    // Both bounds are inclusive through >= and <=, so putting the same day in both edits shows
    // that day's calls in time order.
    const QDate from = DateFormats::toDate(m_window.Edit43->text());
    const QDate to = DateFormats::toDate(m_window.Edit44->text());
    Query *q = DemoDM->qpdcx;
    q->close();
    q->setSql(QStringLiteral("select * from x_pdhmb where drq>= :rq0 and drq<= :rq1 order by sj "));
    q->setParam(QStringLiteral("rq0"), from);
    q->setParam(QStringLiteral("rq1"), to);
    q->open();
}

void CalledNamesLog::BitBtn62Click()
{
    if (!logHasRows())
        return;
    ExportDbGridToXlsFromColumn1(DemoDM->qpdcx, m_window.DBGrid12);
}

void CalledNamesLog::BitBtn70Click()
{
    if (!logHasRows())
        return;
    if (!prompts().question(QStringLiteral("询问"), QStringLiteral("您确定要删除你选择的这条记录吗？")))
        return;
    Query *q = DemoDM->qdel;
    q->close();
    q->setSql(QStringLiteral("delete from x_pdhmb where iid= :iid "));
    // The id is taken from qpdcx's current row, the one the grid shows as picked.
    q->setParam(QStringLiteral("iid"), DemoDM->qpdcx->field(QStringLiteral("iid")));
    q->execSql();
    // Going through the button runs the same query again with the edits' days as they stand now.
    m_window.BitBtn61->click();
}
