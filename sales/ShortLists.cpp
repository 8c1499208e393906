/*
 * Maintains the three short lists. Each grid gets its columns, six buttons are wired from a table,
 * and each add or delete handler writes through the data module's insert or update query and then
 * reopens the list it changed. Adding checks the entry field first; deleting works on the list's
 * current row after a Yes. Payment-method changes also refill the payment boxes while keeping the
 * slip's own choice. Table-number changes refill the window's table-number box as well as the
 * list.
 */
#include "sales/ShortLists.h"

#include "core/DataMod.h"
#include "core/HandlerWiring.h"
#include "core/KqrGrid.h"
#include "core/ListStatements.h"
#include "core/MainWindow.h"
#include "core/OperatorRecords.h"
#include "platform/Pinyin.h"
#include "platform/Prompts.h"
#include "sales/PaymentMethodBoxes.h"

#include <QSignalBlocker>

namespace {

const QString Iid = QStringLiteral("iid");
const QString AllMethods = QStringLiteral("所有");

// Shows text in an editable box, selecting its item when there is one.
void showComboText(QComboBox *box, const QString &text)
{
    // Blocked so that setting the index and the text runs none of the box's change handlers.
    const QSignalBlocker block(box);
    // findText gives -1 for a text not in the list, which clears the selection; setEditText then
    // shows the text anyway.
    box->setCurrentIndex(box->findText(text));
    box->setEditText(text);
}

} // namespace

ShortLists::ShortLists(TFormmain &window) : QObject(&window), m_window(window)
{
    setObjectName(QStringLiteral("ShortLists"));
    layOutControls();
    connectControls();
}

void ShortLists::layOutControls()
{
    TFormmain &w = m_window;
    w.DBGrid10->setColumns({{QStringLiteral("skfs"), QStringLiteral("收款方式名称"), 200}});
    w.DBGrid11->setColumns({{QStringLiteral("bzsm"), QStringLiteral("备注说明"), 300}});
    w.DBGridEh1->setColumns({{QStringLiteral("zbh"), QStringLiteral("桌号"), 120}});
    w.DBGridEh1->setSortable(true);
}

void ShortLists::connectControls()
{
    TFormmain &w = m_window;
    using Handler = void (ShortLists::*)();
    const std::pair<QAbstractButton *, Handler> buttons[] = {
        {w.BitBtn40, &ShortLists::BitBtn40Click}, {w.BitBtn41, &ShortLists::BitBtn41Click},
        {w.BitBtn53, &ShortLists::BitBtn53Click}, {w.BitBtn54, &ShortLists::BitBtn54Click},
        {w.BitBtn66, &ShortLists::BitBtn66Click}, {w.BitBtn67, &ShortLists::BitBtn67Click},
    };
    for (const auto &[button, handler] : buttons)
        connectClicked(button, this, handler);
}

bool ShortLists::entryGiven(const QLineEdit *entry, const QString &emptyMessage)
{
    if (!entry->text().isEmpty())
        return true;
    showMessage(emptyMessage);
    return false;
}

bool ShortLists::deletedCurrentRow(const Query *list, const QString &deleteSql)
{
    // A closed or empty list has no current row to read an iid from.
    if (!list->isOpen() || list->isEmpty())
        return false;
    if (!prompts().question(QStringLiteral("询问"), QStringLiteral("您确定要删除你选择的这条记录吗？")))
        return false;
    // Deletes by the row's iid through qup, not by its shown text.
    ExecuteStatement(*DemoDM->qup, deleteSql, {{Iid, list->field(Iid)}});
    return true;
}

void ShortLists::refillPaymentBoxes()
{
    TFormmain &w = m_window;
    // Read before the refill so the slip's method can be shown again afterwards.
    const QString slipMethod = w.ComboBox5->currentText();
    refillPaymentMethodBoxes(w);
    // An empty filter would keep only slips without a payment method.
    for (QComboBox *filter : {w.ComboBox7, w.ComboBox8}) {
        const QSignalBlocker block(filter);
        // Blocked so that choosing "所有" here runs none of the box's handlers.
        filter->setCurrentIndex(filter->findText(AllMethods));
    }
    showComboText(w.ComboBox5, slipMethod);
}

void ShortLists::reloadTableNumbers()
{
    m_window.fillTableNumbers();
    // A change of the numbers reaches both the slip's table-number box and the grid's list.
    ListStatements::open(DemoDM->qzhcx, ListStatements::TableNumbers);
}

// Payment methods

void ShortLists::BitBtn40Click()
{
    QLineEdit *entry = m_window.Edit39;
    if (!entryGiven(entry, QStringLiteral("收款方式不能为空！")))
        return;
    // The method is inserted as typed; the list is reopened afterwards so the new row shows.
    ExecuteStatement(*DemoDM->qin, QStringLiteral("insert into x_skfsb(skfs) values(:skfs)"),
            {{QStringLiteral("skfs"), entry->text()}});
    entry->clear();
    ListStatements::open(DemoDM->qfk, ListStatements::PaymentMethods);
    refillPaymentBoxes();
}

void ShortLists::BitBtn41Click()
{
    if (!deletedCurrentRow(DemoDM->qfk, QStringLiteral("delete from x_skfsb where iid= :iid ")))
        return;
    ListStatements::open(DemoDM->qfk, ListStatements::PaymentMethods);
    refillPaymentBoxes();
}

// Remarks

void ShortLists::BitBtn53Click()
{
    QLineEdit *entry = m_window.Edit40;
    if (!entryGiven(entry, QStringLiteral("备注不能为空！")))
        return;
    const QString remark = entry->text();
    // The pinyin initials are stored beside the remark, and the slip's remark lookup matches on
    // pyzjh as well as on bzsm.
    ExecuteStatement(*DemoDM->qin, QStringLiteral("insert into x_bzsmb(bzsm,pyzjh) values(:bzsm,:pyzjh)"),
            {{QStringLiteral("bzsm"), remark}, {QStringLiteral("pyzjh"), PinyinInitials(remark)}});
    entry->clear();
    ListStatements::open(DemoDM->qbzcx, ListStatements::Remarks);
}

void ShortLists::BitBtn54Click()
{
    if (deletedCurrentRow(DemoDM->qbzcx, QStringLiteral("delete from x_bzsmb where iid= :iid ")))
        ListStatements::open(DemoDM->qbzcx, ListStatements::Remarks);
}

// Table numbers

void ShortLists::BitBtn66Click()
{
    QLineEdit *entry = m_window.Edit45;
    if (!entryGiven(entry, QStringLiteral("桌号不能为空！")))
        return;
    // One name/value pair, bound to both statements below.
    const std::pair<QString, QVariant> number{QStringLiteral("zbh"), entry->text()};
    // The old row goes only together with the new row's insert.
    inWriteTransaction([&] {
        // Deleting any row with the same number first keeps each number stored once, however often
        // it is added.
        ExecuteStatement(*DemoDM->qup, QStringLiteral("delete from x_zbhb where zbh= :zbh "), {number});
        ExecuteStatement(*DemoDM->qin, QStringLiteral("insert into x_zbhb(zbh) values(:zbh)"), {number});
    });
    entry->clear();
    // Focus stays on the entry, ready for the next number.
    entry->setFocus();
    reloadTableNumbers();
}

void ShortLists::BitBtn67Click()
{
    if (deletedCurrentRow(DemoDM->qzhcx, QStringLiteral("delete from x_zbhb where iid= :iid ")))
        reloadTableNumbers();
}
