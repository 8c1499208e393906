/*
 * Maps fields to steps that run when Enter or Return is pressed in them, through an event filter
 * on each field, and provides helpers that move the focus to the first field able to take it.
 */
#include "core/EnterChain.h"

#include "platform/Errors.h"

#include <QKeyEvent>
#include <QWidget>

EnterChain::EnterChain(QObject *owner) : QObject(owner) {}

void EnterChain::on(QWidget *field, std::function<void()> step)
{
    m_steps.insert(field, std::move(step));
    field->installEventFilter(this);
    // Drops the step when the field is destroyed, so the map never keeps a key for a deleted
    // field.
    connect(field, &QObject::destroyed, this, [this, field] { m_steps.remove(field); });
}

bool EnterChain::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const auto step = m_steps.constFind(watched);
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && step != m_steps.cend()) {
            // The step is copied before it runs, since it may register or destroy fields and so
            // change m_steps while running.
            const std::function<void()> run = step.value();
            runGuarded(run);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

bool canTakeFocus(const QWidget *widget)
{
    // A null widget counts as unable to take the focus.
    return widget && widget->isVisible() && widget->isEnabled() && widget->focusPolicy() != Qt::NoFocus;
}

bool focusFirstAvailable(const QList<QWidget *> &candidates)
{
    for (QWidget *candidate : candidates) {
        if (canTakeFocus(candidate)) {
            candidate->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    return false;
}
