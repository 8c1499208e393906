#include "core/DateButton.h"

#include "core/Pickdate.h"
#include "platform/DateFormats.h"
#include "platform/Errors.h"

#include <QAbstractButton>
#include <QFocusEvent>
#include <QLineEdit>
#include <QScopeGuard>

DateButton::DateButton(QLineEdit *edit, QAbstractButton *button, AfterPick afterPick, Visibility visibility)
    : QObject(button), m_edit(edit), m_button(button), m_afterPick(std::move(afterPick))
{
    // The controls beside the button stay where they are when it shows.
    QSizePolicy keepsPlace = button->sizePolicy();
    keepsPlace.setRetainSizeWhenHidden(true);
    button->setSizePolicy(keepsPlace);
    if (visibility == Visibility::FollowsFocus) {
        edit->installEventFilter(this);
        button->installEventFilter(this);
    }
    connect(button, &QAbstractButton::clicked, this, [this] { runGuarded([this] { pick(); }); });
}

DateButton::AfterPick DateButton::focusOn(QWidget *next)
{
    QPointer<QWidget> target(next);
    return [target] {
        if (target)
            target->setFocus(Qt::OtherFocusReason);
    };
}

void DateButton::pick()
{
    const auto hideButton = qScopeGuard([this] {
        if (m_button)
            m_button->hide();
    });
    TBrDateForm picker(m_button ? m_button->window() : nullptr);
    if (picker.exec() != QDialog::Accepted || !m_edit)
        return;
    m_edit->setText(DateFormats::formatDate(picker.SelectedDate()));
    if (m_afterPick)
        m_afterPick();
}

bool DateButton::eventFilter(QObject *watched, QEvent *event)
{
    if ((event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) && m_edit && m_button) {
        // Focus leaving with the whole window (the picker opening, another
        // program activated) is no move between the window's controls.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        const bool windowLeft = event->type() == QEvent::FocusOut &&
                                (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason);
        if (!windowLeft)
            m_button->setVisible(m_edit->hasFocus() || m_button->hasFocus());
    }
    return QObject::eventFilter(watched, event);
}
