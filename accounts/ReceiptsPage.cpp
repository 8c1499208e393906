/*
 * Wires the receipts controls of the main window to handlers that query x_hkb. BitBtn92Click
 * builds a list query and a total query from the customer and date edits. The month and year radio
 * buttons, new receipts and deleting all end by clicking BitBtn92, so the grid and the total are
 * refreshed. The page is a child of the window and lives as long as the window does.
 */
#include "accounts/ReceiptsPage.h"

#include "accounts/cwskgl.h"
#include "accounts/xzsr.h"
#include "core/DataMod.h"
#include "core/DateButton.h"
#include "core/HandlerWiring.h"
#include "core/LookupProtocol.h"
#include "core/MainWindow.h"
#include "core/MyClass.h"
#include "core/temp.h"
#include "platform/Clock.h"
#include "platform/DateFormats.h"
#include "platform/Prompts.h"

#include <QScopeGuard>

ReceiptsPage::ReceiptsPage(TFormmain &window) : QObject(&window), m_window(window)
{
    window.DBGridEh2->setQuery(DemoDM->qsrcx);
    window.DBGridEh2->setColumns({{QStringLiteral("zddh"), QStringLiteral("自动编号"), 150},
                                  {QStringLiteral("khmc"), QStringLiteral("客户名称"), 150},
                                  {QStringLiteral("lxdh"), QStringLiteral("联系电话"), 110},
                                  {QStringLiteral("zy"), QStringLiteral("摘要"), 150},
                                  {QStringLiteral("hkje"), QStringLiteral("收款金额"), 90},
                                  {QStringLiteral("djrq"), QStringLiteral("日期"), 90},
                                  {QStringLiteral("sddh"), QStringLiteral("手工单号"), 110}});
    window.DBGridEh2->setSortable(true);
    window.sbcw1->setCaptionValuePanels({QStringLiteral("合计收款")}, 130);

    connectClicked(window.BitBtn92, this, &ReceiptsPage::BitBtn92Click);
    connectClicked(window.BitBtn93, this, &ReceiptsPage::BitBtn93Click);
    connectClicked(window.BitBtn95, this, &ReceiptsPage::BitBtn95Click);
    connectClicked(window.BitBtn96, this, &ReceiptsPage::BitBtn96Click);
    connectClicked(window.BitBtn94, this, &ReceiptsPage::BitBtn94Click);
    connect(window.rbsr1, &QAbstractButton::toggled, this, guardedWhenSelected(this, &ReceiptsPage::rbsr1Click));
    connect(window.rbsr2, &QAbstractButton::toggled, this, guardedWhenSelected(this, &ReceiptsPage::rbsr2Click));
    new DateButton(window.Edit71, window.BitBtn88, DateButton::focusOn(window.Edit72));
    new DateButton(window.Edit72, window.BitBtn91);
}

void ReceiptsPage::BitBtn92Click()
{
    Query *list = DemoDM->qsrcx;
    Query *total = DemoDM->qsum;
    list->close();
    total->close();
    // Both queries start with the same customer filter and get every later condition through
    // addBoth, so the total sums exactly the rows listed.
    total->setSql(QStringLiteral("select sum(hkje) as expr1001 from x_hkb where  khmc like :khmc  "));
    list->setSql(QStringLiteral("select * from x_hkb where khmc like :khmc "));
    const auto setBoth = [&](const QString &name, const QVariant &value) {
        total->setParam(name, value);
        list->setParam(name, value);
    };
    const auto addBoth = [&](const QString &piece) {
        total->addSql(piece);
        list->addSql(piece);
    };
    // The customer filter is always applied; an empty date edit leaves that end of the range open.
    setBoth(QStringLiteral("khmc"), likeContains(m_window.Edit67->text()));
    if (!m_window.Edit71->text().isEmpty()) {
        addBoth(QStringLiteral(" and djrq>= :rq0 "));
        setBoth(QStringLiteral("rq0"), DateFormats::toDate(m_window.Edit71->text()));
    }
    if (!m_window.Edit72->text().isEmpty()) {
        addBoth(QStringLiteral(" and djrq<= :rq1 "));
        setBoth(QStringLiteral("rq1"), DateFormats::toDate(m_window.Edit72->text()));
    }
    // Only rows whose bz is 应收款 count as receipts here.
    addBoth(QStringLiteral(" and bz= :bz "));
    setBoth(QStringLiteral("bz"), QStringLiteral("应收款"));
    // Only the list is ordered, since the sum needs no order; iid breaks ties between equal
    // receipt numbers.
    list->addSql(QStringLiteral(" order by zddh, iid"));
    list->open();
    total->open();
    // The total is read, shown and its query closed again; the list stays open for the grid.
    m_window.sbcw1->setPanelText(1, GeneralDecimal(total->field(QStringLiteral("expr1001")).toDouble()));
    total->close();
}

void ReceiptsPage::queryDays(const QDate &first, const QDate &last)
{
    m_window.Edit71->setText(DateFormats::formatDate(first));
    m_window.Edit72->setText(DateFormats::formatDate(last));
    // Clicking the button runs BitBtn92Click through its connection, as a user's click would.
    m_window.BitBtn92->click();
}

void ReceiptsPage::rbsr1Click()
{
    const QDate today = Clock::today();
    // From the 1st to the month's last day: a February in a leap year gives the 1st to the 29th.
    queryDays(QDate(today.year(), today.month(), 1), QDate(today.year(), today.month(), today.daysInMonth()));
}

void ReceiptsPage::rbsr2Click()
{
    const QDate today = Clock::today();
    queryDays(QDate(today.year(), 1, 1), QDate(today.year(), 12, 31));
}

void ReceiptsPage::BitBtn93Click()
{
    // The list is queried again however the window ends, an error included.
    const auto requery = qScopeGuard([this] { m_window.BitBtn92->click(); });
    // The form is modal and lives on the stack; ini is clicked before the form is shown.
    TFormxzsr form(&m_window);
    form.ini->click();
    form.exec();
}

void ReceiptsPage::BitBtn95Click()
{
    Query *list = DemoDM->qsrcx;
    // Nothing to delete when the list is closed or has no rows.
    if (!list->isOpen() || list->isEmpty())
        return;
    if (!prompts().question(QStringLiteral("询问"), QStringLiteral("您确定要删除你选择的这条记录吗？")))
        return;
    Query *q = DemoDM->qup;
    q->close();
    q->setSql(QStringLiteral("delete from x_hkb where iid= :iid "));
    // The current grid row's iid picks the single row deleted.
    q->setParam(QStringLiteral("iid"), list->field(QStringLiteral("iid")));
    q->execSql();
    // Query again so that the deleted row and its amount leave the grid and the total.
    m_window.BitBtn92->click();
}

void ReceiptsPage::BitBtn96Click() { ExportGridEhToXls(DemoDM->qsrcx, m_window.DBGridEh2); }

void ReceiptsPage::BitBtn94Click()
{
    TFormcwskgl form(&m_window);
    form.exec();
}
