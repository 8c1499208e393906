/*
 * Registers one receipt. iniClick resets the form with a provisional receipt number and today's
 * date, and the two lookups fill the summary text and the customer with its khdh. BitBtn1Click
 * checks the fields, stores the row in x_hkb under a number drawn again inside the write
 * transaction, and adds a summary text not seen before to x_zyb. It then reloads qsrcx when that
 * query has SQL, and resets the form, which draws a fresh provisional number.
 */
#include "accounts/xzsr.h"

#include "core/DataMod.h"
#include "core/DateButton.h"
#include "core/FixedDialog.h"
#include "core/HandlerWiring.h"
#include "core/LookupProtocol.h"
#include "core/temp.h"
#include "platform/Clock.h"
#include "platform/DateFormats.h"
#include "platform/NumberText.h"
#include "platform/Prompts.h"

TFormxzsr::TFormxzsr(QWidget *owner) : QDialog(owner)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    fixDialogSize(*this);
    centreOnScreen(*this);
    connectClicked(ini, this, &TFormxzsr::iniClick);
    connectClicked(BitBtn4, this, &TFormxzsr::BitBtn4Click);
    connectClicked(BitBtn5, this, &TFormxzsr::BitBtn5Click);
    connectClicked(BitBtn1, this, &TFormxzsr::BitBtn1Click);
    connectClicked(BitBtn2, this, &TFormxzsr::BitBtn2Click);
    new DateButton(Edit3, BitBtn3, {}, DateButton::Visibility::ClickOnly);
}

void TFormxzsr::iniClick()
{
    // Edit3 is set to today rather than cleared; the other five edits start empty.
    edjh->setText(NextReceiptNumber());
    for (QLineEdit *edit : {Edit1, Edit2, Edit5, Edit6, Edit7})
        edit->clear();
    Edit3->setText(DateFormats::formatDate(Clock::today()));
}

void TFormxzsr::BitBtn4Click()
{
    // The summary text is matched from its start. qzy is closed on every outcome, chosen or not.
    const LookupOutcome outcome = runLookup(
        LookupKind::SummaryText, this, QStringLiteral("select * from x_zyb where zymc like :zymc order by zymc, iid "),
        {{QStringLiteral("zymc"), likePrefix(Edit1->text())}});
    if (outcome == LookupOutcome::Chosen)
        Edit1->setText(DemoDM->qzy->fieldText(QStringLiteral("zymc")));
    DemoDM->qzy->close();
}

void TFormxzsr::BitBtn5Click()
{
    const QString prefix = likePrefix(Edit5->text());
    // Declining leaves the focus as it was. No row or a choice puts the focus in Edit5; a choice
    // first writes the customer name there and its khdh into Edit7.
    const LookupOutcome outcome =
        runLookup(LookupKind::Customer, this,
                  QStringLiteral("select * from x_khmcb where (khmc like :khmc or pyzjh like :pyzjh)  order by khmc, iid "),
                  {{QStringLiteral("khmc"), prefix}, {QStringLiteral("pyzjh"), prefix}});
    if (outcome == LookupOutcome::Declined)
        return;
    if (outcome == LookupOutcome::Chosen) {
        Edit5->setText(DemoDM->qdckh->fieldText(QStringLiteral("khmc")));
        Edit7->setText(DemoDM->qdckh->fieldText(QStringLiteral("khdh")));
    }
    Edit5->setFocus(Qt::OtherFocusReason);
}

void TFormxzsr::BitBtn1Click()
{
    // The checks run in this order and stop at the first failure. Edit1, Edit6 and Edit7 may stay
    // empty.
    if (Edit2->text().isEmpty()) {
        showMessage(QStringLiteral("金额不能为空！"));
        return;
    }
    if (Edit3->text().isEmpty()) {
        showMessage(QStringLiteral("登记日期不能为空！"));
        return;
    }
    if (Edit5->text().isEmpty()) {
        showMessage(QStringLiteral("客户名称不能为空，请先选择客户！"));
        return;
    }
    const double amount = NumberText::toFloat(Edit2->text());
    const QDate day = DateFormats::toDate(Edit3->text());
    // The receipt commits before the summary text is remembered outside that transaction, so a
    // failed insert there leaves the receipt stored.
    storeReceipt(amount, day);
    rememberSummaryText(Edit1->text());
    // Any error while reloading the list is swallowed, since the receipt is already stored.
    try {
        // The receipts list behind the window shows the new receipt.
        if (!DemoDM->qsrcx->sql().isEmpty())
            DemoDM->qsrcx->reopen();
    } catch (const std::exception &) {
    }
    // The reset draws a new provisional number, replacing the stored number that storeReceipt
    // wrote into edjh.
    ini->click();
    showMessage(QStringLiteral("数据保存成功！"));
}

void TFormxzsr::storeReceipt(double amount, const QDate &day)
{
    inWriteTransaction([&] {
        // The number shown since the reset is only provisional: the other
        // program may have stored it since, or the day may have changed.
        const QString number = NextReceiptNumber();
        Query *q = DemoDM->qins;
        q->close();
        q->setSql(QStringLiteral("insert into x_hkb(zddh,sddh,qkdh,zy,hkje,djrq,czy,lxdh,khmc,bz )"));
        q->addSql(QStringLiteral(" values(:zddh,:sddh,:qkdh,:zy,:hkje,:djrq,:czy,:lxdh,:khmc,:bz)"));
        q->setParam(QStringLiteral("zddh"), number);
        q->setParam(QStringLiteral("sddh"), Edit6->text());
        q->setParam(QStringLiteral("qkdh"), QString());
        q->setParam(QStringLiteral("zy"), Edit1->text());
        q->setParam(QStringLiteral("hkje"), amount);
        q->setParam(QStringLiteral("djrq"), day);
        q->setParam(QStringLiteral("czy"), CurrentOperatorCode);
        q->setParam(QStringLiteral("lxdh"), Edit7->text());
        q->setParam(QStringLiteral("khmc"), Edit5->text());
        q->setParam(QStringLiteral("bz"), QStringLiteral("应收款"));
        q->execSql();
        // Written inside the transaction, after the insert has succeeded.
        edjh->setText(number);
    });
}

void TFormxzsr::rememberSummaryText(const QString &summary)
{
    // Empty text is never stored. An exact match already in x_zyb is left alone, so this path adds
    // each text once.
    if (summary.isEmpty())
        return;
    Query *count = DemoDM->qcx;
    count->close();
    count->setSql(QStringLiteral("select count(*) as expr1001 from x_zyb where zymc= :zymc "));
    count->setParam(QStringLiteral("zymc"), summary);
    count->open();
    if (count->field(QStringLiteral("expr1001")).toInt() == 0) {
        try {
            Query *q = DemoDM->qins;
            q->close();
            q->setSql(QStringLiteral("insert into x_zyb(zymc) values(:zymc)"));
            q->setParam(QStringLiteral("zymc"), summary);
            q->execSql();
        } catch (const std::exception &) {
            // The receipt is stored; the list of summary texts can do without this one.
        }
    }
    // Closed on both paths, whether or not a row was inserted.
    count->close();
}

void TFormxzsr::BitBtn2Click() { close(); }
