/*
 * Runs the date dialog. The calendar holds the chosen date, and the labels nf, yf and rq repeat
 * its year, month and day. Every change of date, from the calendar or from the year and month
 * buttons, reaches refreshDateParts either through showDate or through the calendar's
 * selectionChanged signal, so the labels always follow the calendar.
 */
#include "core/Pickdate.h"

#include "platform/Clock.h"

#include <QEvent>

TBrDateForm::TBrDateForm(QWidget *owner) : QDialog(owner)
{
    setupUi(this);
    // The frame shows only a title bar, without the usual close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    QFont bold = font();
    bold.setPixelSize(12);
    bold.setBold(true);
    setFont(bold);

    connect(Calendar, &QCalendarWidget::selectionChanged, this, &TBrDateForm::refreshDateParts);
    connect(prioryear, &QToolButton::clicked, this, &TBrDateForm::prioryearClick);
    connect(nextyear, &QToolButton::clicked, this, &TBrDateForm::nextyearClick);
    connect(PrevMonthBtn, &QToolButton::clicked, this, &TBrDateForm::PrevMonthBtnClick);
    connect(NextMonthBtn, &QToolButton::clicked, this, &TBrDateForm::NextMonthBtnClick);

    showDate(Clock::today());
    Calendar->setFocus();
}

QDate TBrDateForm::SelectedDate() const { return Calendar->selectedDate(); }

// QDate moves 29 February to 28 February of a common year and the 31st to
// the last day of a shorter month, which is what the buttons need.
void TBrDateForm::prioryearClick() { showDate(SelectedDate().addYears(-1)); }
void TBrDateForm::nextyearClick() { showDate(SelectedDate().addYears(1)); }
void TBrDateForm::PrevMonthBtnClick() { showDate(SelectedDate().addMonths(-1)); }
void TBrDateForm::NextMonthBtnClick() { showDate(SelectedDate().addMonths(1)); }

void TBrDateForm::showDate(const QDate &date)
{
    Calendar->setSelectedDate(date);
    // Called directly because setSelectedDate emits selectionChanged only when the date actually
    // changes.
    refreshDateParts();
}

void TBrDateForm::refreshDateParts()
{
    const QDate date = SelectedDate();
    nf->setText(QString::number(date.year()));
    yf->setText(QString::number(date.month()));
    rq->setText(QString::number(date.day()));
}

void TBrDateForm::changeEvent(QEvent *event)
{
    // The labels are redrawn each time the dialog becomes the active window; other activation
    // changes pass straight to QDialog.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        refreshDateParts();
    QDialog::changeEvent(event);
}
