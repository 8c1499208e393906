#pragma once
#include <QDialog>
#include <QStringList>

#include "ui_qcsj.h"

// "清除数据": deletes the saved slips and the called-names log of a range
// of days. A program that keeps more dated data adds its statements by
// overriding deleteStatements().
class TFormqcsj : public QDialog, public Ui::TFormqcsj {
    Q_OBJECT
public:
    explicit TFormqcsj(QWidget *owner = nullptr);

    // Runs once, when the dialog is first shown.
    void FormShow();
    // "确定"
    void BitBtn1Click();
    // "取消"
    void BitBtn2Click();

protected:
    // Run in this order on qdel, each with :rq0 the first and :rq1 the last day.
    virtual QStringList deleteStatements() const;

    void showEvent(QShowEvent *event) override;

private:
    bool m_shown = false;
};
