#pragma once
#include "core/GuardedSlot.h"

#include <QAbstractButton>
#include <QAction>
#include <QObject>

// Connects a control to a handler member. The handler runs guarded, so an
// error ends in the standard error box; virtual handlers dispatch to the
// subclass that was created.
template <class Handlers>
void connectClicked(QAbstractButton *button, Handlers *handlers, void (Handlers::*handler)())
{
    QObject::connect(button, &QAbstractButton::clicked, handlers, guardedSlot(handlers, handler));
}

template <class Handlers>
void connectTriggered(QAction *action, Handlers *handlers, void (Handlers::*handler)())
{
    QObject::connect(action, &QAction::triggered, handlers, guardedSlot(handlers, handler));
}

// Clicks the button; an error that ends the handler of the click ends the
// caller too, and the caller's guard shows it.
inline void clickPassingErrorsOn(QAbstractButton *button)
{
    runPassingErrorsOn([button] { button->click(); });
}
