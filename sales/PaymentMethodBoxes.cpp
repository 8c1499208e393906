/*
 * Reads every payment method from x_skfsb through the shared query qcx and fills the slip box and
 * both filter boxes in that one pass, with their signals blocked throughout.
 */
#include "sales/PaymentMethodBoxes.h"

#include "core/DataMod.h"
#include "core/MainWindow.h"

#include <QSignalBlocker>

void refillPaymentMethodBoxes(TFormmain &window)
{
    QComboBox *slipBox = window.ComboBox5;
    QComboBox *filters[] = {window.ComboBox7, window.ComboBox8};
    // The blockers live until the function returns, so clearing, emptying and adding items fires
    // none of the three boxes' change handlers.
    const QSignalBlocker blockSlip(slipBox);
    const QSignalBlocker blockDetail(window.ComboBox7);
    const QSignalBlocker blockSummary(window.ComboBox8);

    Query *q = DemoDM->qcx;
    q->close();
    q->setSql(QStringLiteral("select * from x_skfsb order by skfs, iid "));
    q->open();
    slipBox->clear();
    slipBox->setCurrentText(QString());
    for (QComboBox *filter : filters) {
        filter->clear();
        filter->setCurrentText(QString());
        filter->addItem(QStringLiteral("所有"));
    }
    for (q->first(); !q->eof(); q->next()) {
        const QString method = q->fieldText(QStringLiteral("skfs"));
        slipBox->addItem(method);
        for (QComboBox *filter : filters)
            filter->addItem(method);
    }
    q->close();
}
