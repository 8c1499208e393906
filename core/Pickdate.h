#pragma once
#include <QDate>
#include <QDialog>

#include "ui_Pickdate.h"

// The date picker behind every date edit: starts on today, answers
// Accepted (OK) or Rejected (Cancel).
class TBrDateForm : public QDialog, public Ui::TBrDateForm {
    Q_OBJECT
public:
    explicit TBrDateForm(QWidget *owner = nullptr);

    // The calendar's current date.
    QDate SelectedDate() const;

    void prioryearClick();
    void nextyearClick();
    void PrevMonthBtnClick();
    void NextMonthBtnClick();

protected:
    void changeEvent(QEvent *event) override;

private:
    void showDate(const QDate &date);
    void refreshDateParts();
};
