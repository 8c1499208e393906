/*
 * Shows a button only while it or its edit has the focus, by filtering the focus events of both,
 * and keeps the button's space reserved while it is hidden.
 */
#include "core/FocusShownButton.h"

#include "core/FieldExit.h"

#include <QAbstractButton>
#include <QFocusEvent>
#include <QWidget>

void keepPlaceWhileHidden(QWidget *button)
{
    QSizePolicy keepsPlace = button->sizePolicy();
    keepsPlace.setRetainSizeWhenHidden(true);
    button->setSizePolicy(keepsPlace);
}

FocusShownButton::FocusShownButton(QWidget *edit, QAbstractButton *button)
    : QObject(button), m_edit(edit), m_button(button)
{
    keepPlaceWhileHidden(button);
    edit->installEventFilter(this);
    button->installEventFilter(this);
}

bool FocusShownButton::eventFilter(QObject *watched, QEvent *event)
{
    // Either widget may already be gone; its QPointer then reads null and the event is left alone.
    if ((event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) && m_edit && m_button) {
        // Focus leaving with the whole window is no move between its controls.
        const bool windowLeft = event->type() == QEvent::FocusOut && !focusMovesWithinWindow(event);
        if (!windowLeft)
            m_button->setVisible(m_edit->hasFocus() || m_button->hasFocus());
    }
    return QObject::eventFilter(watched, event);
}
