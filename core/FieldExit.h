#pragma once
#include "core/GuardedSlot.h"

#include <QObject>
#include <functional>

class QEvent;
class QWidget;

// True for a focus-out that moves the focus to another control of the same
// window; false when the whole window loses it (a dialog opens, another
// program is activated, a pop-up shows).
bool focusMovesWithinWindow(const QEvent *focusOut);

// Runs a step when the focus leaves a field for another control of its
// window, as the user leaves a field, never on changes of its text. The step
// runs guarded. The object belongs to the field.
class FieldExit : public QObject {
    Q_OBJECT
public:
    FieldExit(QWidget *field, std::function<void()> step);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void()> m_step;
};

// Connects leaving field to a handler member.
template <class Handlers>
void connectExit(QWidget *field, Handlers *handlers, void (Handlers::*handler)())
{
    new FieldExit(field, guardedSlot(handlers, handler));
}
