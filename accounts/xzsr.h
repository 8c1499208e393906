#pragma once
#include <QDialog>

#include "ui_xzsr.h"

// The new-receipt window: one receipt after another is typed and saved
// until the window is left with "返回".
class TFormxzsr : public QDialog, public Ui::TFormxzsr {
    Q_OBJECT
public:
    explicit TFormxzsr(QWidget *owner = nullptr);

    void iniClick();    // reset for a new receipt
    void BitBtn4Click(); // summary-text lookup
    void BitBtn5Click(); // customer lookup
    void BitBtn1Click(); // save
    void BitBtn2Click(); // leave

private:
    void storeReceipt(double amount, const QDate &day);
    void rememberSummaryText(const QString &summary);
};
