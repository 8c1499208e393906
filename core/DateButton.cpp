/*
 * Joins a date edit to its picker button: clicks go through runGuarded into pick, which opens the
 * picker over the button's window and, on acceptance, writes the formatted day and runs the
 * after-pick step.
 */
#include "core/DateButton.h"

#include "core/FocusShownButton.h"
#include "core/Pickdate.h"
#include "platform/DateFormats.h"
#include "platform/Errors.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QScopeGuard>

DateButton::DateButton(QLineEdit *edit, QAbstractButton *button, AfterPick afterPick, Visibility visibility)
    : QObject(button), m_edit(edit), m_button(button), m_afterPick(std::move(afterPick)), m_visibility(visibility)
{
    keepPlaceWhileHidden(button);
    if (visibility == Visibility::FollowsFocus)
        new FocusShownButton(edit, button);
    connect(button, &QAbstractButton::clicked, this, [this] { runGuarded([this] { pick(); }); });
}

DateButton::AfterPick DateButton::focusOn(QWidget *next)
{
    // Held as a QPointer, so the step does nothing once next has been deleted.
    QPointer<QWidget> target(next);
    return [target] {
        if (target)
            target->setFocus(Qt::OtherFocusReason);
    };
}

void DateButton::pick()
{
    // The guard hides the button on every exit, including cancel and an after-pick step that
    // throws.
    const auto hideButton = qScopeGuard([this] {
        // A click-only button has no step that would show it again.
        if (m_button && m_visibility == Visibility::FollowsFocus)
            m_button->hide();
    });
    TBrDateForm picker(m_button ? m_button->window() : nullptr);
    if (picker.exec() != QDialog::Accepted || !m_edit)
        return;
    m_edit->setText(DateFormats::formatDate(picker.SelectedDate()));
    if (m_afterPick)
        m_afterPick();
}
