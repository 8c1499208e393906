#include "core/KeyCharFilter.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QWidget>

KeyCharFilter::KeyCharFilter(std::function<bool(QChar)> accepts, OnDrop onDrop, QWidget *edit)
    : QObject(edit), m_accepts(std::move(accepts)), m_onDrop(onDrop)
{
    edit->installEventFilter(this);
}

namespace {
// Focus moves and default or cancel buttons keep working.
bool isDialogKey(int key)
{
    return key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Return || key == Qt::Key_Enter ||
           key == Qt::Key_Escape;
}
} // namespace

bool KeyCharFilter::acceptsAll(const QString &text) const
{
    return std::all_of(text.cbegin(), text.cend(), [this](QChar c) { return m_accepts(c); });
}

bool KeyCharFilter::eventFilter(QObject *watched, QEvent *event)
{
    QString typed;
    if (event->type() == QEvent::KeyPress && !isDialogKey(static_cast<QKeyEvent *>(event)->key()))
        typed = static_cast<QKeyEvent *>(event)->text();
    else if (event->type() == QEvent::InputMethod)
        typed = static_cast<QInputMethodEvent *>(event)->commitString();
    if (!typed.isEmpty() && !acceptsAll(typed)) {
        if (m_onDrop == OnDrop::Beep)
            QApplication::beep();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
