/*
 * Runs a field's step each time the focus leaves it for another control of the same window,
 * through an event filter that the field owns.
 */
#include "core/FieldExit.h"

#include <QFocusEvent>
#include <QWidget>

bool focusMovesWithinWindow(const QEvent *focusOut)
{
    if (focusOut->type() != QEvent::FocusOut)
        return false;
    const Qt::FocusReason reason = static_cast<const QFocusEvent *>(focusOut)->reason();
    // Focus lost to another window or to a pop-up does not count as leaving the field.
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

FieldExit::FieldExit(QWidget *field, std::function<void()> step) : QObject(field), m_step(std::move(step))
{
    field->installEventFilter(this);
}

bool FieldExit::eventFilter(QObject *watched, QEvent *event)
{
    if (focusMovesWithinWindow(event))
        m_step();
    return QObject::eventFilter(watched, event);
}
