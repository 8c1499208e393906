/*
 * Clears dated data. The dialog offers the last 30 days up to today. On confirm, it runs each
 * statement of deleteStatements on qdel, with the two typed days as the bounds. The date buttons
 * fill the edits. The first show sets the defaults, and later shows keep what was typed.
 */
#include "core/qcsj.h"

#include "core/DataMod.h"
#include "core/DateButton.h"
#include "core/FixedDialog.h"
#include "core/GuardedSlot.h"
#include "platform/Clock.h"
#include "platform/DateFormats.h"
#include "platform/Errors.h"
#include "platform/Prompts.h"

namespace {

// The form keeps its size while a date button shows or hides.
void keepPlaceWhenHidden(QWidget *button)
{
    QSizePolicy policy = button->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    button->setSizePolicy(policy);
}

} // namespace

TFormqcsj::TFormqcsj(QWidget *owner) : QDialog(owner)
{
    setupUi(this);
    keepPlaceWhenHidden(BitBtn3);
    keepPlaceWhenHidden(BitBtn4);
    new DateButton(Edit1, BitBtn3, DateButton::focusOn(Edit2));
    new DateButton(Edit2, BitBtn4);
    // Only the confirm handler is guarded; cancel just closes.
    connect(BitBtn1, &QPushButton::clicked, this, guardedSlot(this, &TFormqcsj::BitBtn1Click));
    connect(BitBtn2, &QPushButton::clicked, this, &TFormqcsj::BitBtn2Click);
    fixDialogSize(*this);
    centreOnScreen(*this);
}

void TFormqcsj::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // m_shown keeps a reused dialog from resetting the dates typed last time.
    if (m_shown)
        return;
    m_shown = true;
    FormShow();
}

void TFormqcsj::FormShow()
{
    const QDate today = Clock::today();
    Edit1->setText(DateFormats::formatDate(today.addDays(-30)));
    Edit2->setText(DateFormats::formatDate(today));
}

QStringList TFormqcsj::deleteStatements() const
{
    return {
        QStringLiteral("delete from x_djmxb where drq>= :rq0 and drq<= :rq1 "),
        QStringLiteral("delete from x_djhzb where drq>= :rq0 and drq<= :rq1 "),
        QStringLiteral("delete from x_pdhmb where drq>= :rq0 and drq<= :rq1 "),
    };
}

void TFormqcsj::BitBtn1Click()
{
    if (Edit1->text().isEmpty() || Edit2->text().isEmpty()) {
        showMessage(QStringLiteral("日期不能为空！"));
        return;
    }
    if (!prompts().question(QStringLiteral("询问"), QStringLiteral("您确定要清除本日期段的数据吗？")))
        return;
    // Both bounds are inclusive, since each statement uses >= and <=, so a range of one day
    // deletes that day only.
    const QDate firstDay = DateFormats::toDate(Edit1->text());
    const QDate lastDay = DateFormats::toDate(Edit2->text());
    Query *q = DemoDM->qdel;
    // The statements run in the returned order, so a subclass decides where its extra ones fall.
    // Each statement reuses qdel, which is closed before its SQL changes.
    for (const QString &statement : deleteStatements()) {
        q->close();
        q->setSql(statement);
        q->setParam(QStringLiteral("rq0"), firstDay);
        q->setParam(QStringLiteral("rq1"), lastDay);
        q->execSql();
    }
    showMessage(QStringLiteral("数据清除成功！"));
    accept();
}

void TFormqcsj::BitBtn2Click() { done(QDialog::Rejected); }
