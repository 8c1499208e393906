#include "core/KeyCharFilter.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QWidget>

KeyCharFilter::KeyCharFilter(std::function<bool(QChar)> accepts, OnDrop onDrop, QWidget *edit)
    : QObject(edit), m_accepts(std::move(accepts)), m_onDrop(onDrop)
{
    edit->installEventFilter(this);
}

namespace {

bool isEditingOrMovingKey(int key)
{
    switch (key) {
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        return true;
    default:
        return false;
    }
}

bool isEditShortcut(const QKeyEvent &event)
{
    for (QKeySequence::StandardKey shortcut : {QKeySequence::SelectAll, QKeySequence::Copy, QKeySequence::Cut,
                                               QKeySequence::Paste, QKeySequence::Undo})
        if (event.matches(shortcut))
            return true;
    return false;
}

} // namespace

QString KeyCharFilter::typedCharacters(const QKeyEvent &event)
{
    if (isEditingOrMovingKey(event.key()) || isEditShortcut(event))
        return {};
    // X11 gives Delete the text "\x7f" and Ctrl+letter control codes: none of them types anything.
    QString typed;
    for (QChar c : event.text())
        if (c.isPrint())
            typed += c;
    return typed;
}

bool KeyCharFilter::acceptsAll(const QString &text) const
{
    return std::all_of(text.cbegin(), text.cend(), [this](QChar c) { return m_accepts(c); });
}

bool KeyCharFilter::eventFilter(QObject *watched, QEvent *event)
{
    QString typed;
    if (event->type() == QEvent::KeyPress)
        typed = typedCharacters(*static_cast<QKeyEvent *>(event));
    else if (event->type() == QEvent::InputMethod)
        typed = static_cast<QInputMethodEvent *>(event)->commitString();
    if (!typed.isEmpty() && !acceptsAll(typed)) {
        if (m_onDrop == OnDrop::Beep)
            QApplication::beep();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
