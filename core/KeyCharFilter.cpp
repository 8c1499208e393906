/*
 * Installs itself as an event filter on one edit and judges every key press and input-method
 * commit against the accepts predicate. typedCharacters drops the keys that always pass and any
 * non-printable text. If any remaining character is refused, the whole event is swallowed, with a
 * beep when asked. For a QLineEdit, pastesFiltered runs first and takes over Paste shortcuts,
 * middle-click selection paste, text drops and the context menu's Paste item. It inserts only the
 * accepted characters itself, so the edit never pastes the raw text.
 */
#include "core/KeyCharFilter.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QWidget>

// Parenting to the edit ties the filter's lifetime to the widget it watches, so it is deleted with
// it.
KeyCharFilter::KeyCharFilter(std::function<bool(QChar)> accepts, OnDrop onDrop, QWidget *edit)
    : QObject(edit), m_accepts(std::move(accepts)), m_onDrop(onDrop)
{
    edit->installEventFilter(this);
}

namespace {

// These keys are recognised by key code, not by text, because some platforms give them text that
// the character check would otherwise judge.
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

// QKeyEvent::matches compares against the platform's own bindings, so each platform's paste chord
// counts and its text is never inspected.
bool isEditShortcut(const QKeyEvent &event)
{
    for (QKeySequence::StandardKey shortcut : {QKeySequence::SelectAll, QKeySequence::Copy, QKeySequence::Cut,
                                               QKeySequence::Paste, QKeySequence::Undo})
        if (event.matches(shortcut))
            return true;
    return false;
}

} // namespace

QAction *KeyCharFilter::pasteActionOf(const QMenu &menu)
{
    // The standard menu names its actions by their (translated) text, each
    // followed by a tab and its shortcut.
    const QString pasteKey = QLatin1Char('\t') + QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
    // Matching the shortcut suffix rather than the whole text works in any menu language; a menu
    // without such an action gives null, and its Paste item is then left as it was.
    for (QAction *action : menu.actions())
        if (action->text().endsWith(pasteKey))
            return action;
    return nullptr;
}

QString KeyCharFilter::typedCharacters(const QKeyEvent &event)
{
    if (isEditingOrMovingKey(event.key()) || isEditShortcut(event))
        return {};
    // X11 gives Delete the text "\x7f" and Ctrl+letter control codes: none of them types anything.
    QString typed;
    // A key whose text is only control codes gives an empty result and so passes the filter
    // untouched.
    for (QChar c : event.text())
        if (c.isPrint())
            typed += c;
    return typed;
}

bool KeyCharFilter::acceptsAll(const QString &text) const
{
    // An empty text counts as accepted, because all_of over an empty range is true.
    return std::all_of(text.cbegin(), text.cend(), [this](QChar c) { return m_accepts(c); });
}

QString KeyCharFilter::accepted(const QString &text) const
{
    QString kept;
    // Non-printable characters such as line breaks are always dropped, whatever the predicate
    // says: "ab\ncd" with a letters-only predicate keeps "abcd".
    for (QChar c : text)
        if (c.isPrint() && m_accepts(c))
            kept += c;
    return kept;
}

void KeyCharFilter::insertAccepted(QLineEdit *edit, const QString &text) const
{
    const QString kept = accepted(text);
    // The beep sounds whenever anything was left out, even if part went in: pasting "12a" into a
    // digits-only edit inserts "12" and beeps.
    if (kept.size() != text.size() && m_onDrop == OnDrop::Beep)
        QApplication::beep();
    // Like a refused key, text with nothing to let through changes nothing.
    if (!kept.isEmpty())
        edit->insert(kept);
}

bool KeyCharFilter::pastesFiltered(QLineEdit *edit, QEvent *event)
{
    // Pasted and dropped text goes in as if typed: the characters the keys
    // would not let through are left out.
    if (edit->isReadOnly())
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
        if (!static_cast<QKeyEvent *>(event)->matches(QKeySequence::Paste))
            return false;
        insertAccepted(edit, QGuiApplication::clipboard()->text());
        // Returning true stops the edit's own paste from also inserting the unfiltered clipboard.
        return true;
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // Middle-click paste exists only where the clipboard has a selection mode; elsewhere the
        // release goes on to the edit.
        if (mouse->button() != Qt::MiddleButton || !QGuiApplication::clipboard()->supportsSelection())
            return false;
        // The cursor moves to the click point first, so the text goes in where the user clicked
        // rather than at the old cursor.
        edit->setCursorPosition(edit->cursorPositionAt(mouse->position().toPoint()));
        insertAccepted(edit, QGuiApplication::clipboard()->text(QClipboard::Selection));
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        if (!drop->mimeData()->hasText())
            return false;
        edit->setCursorPosition(edit->cursorPositionAt(drop->position().toPoint()));
        insertAccepted(edit, drop->mimeData()->text());
        // Marking the drop as a copy keeps a drag source from removing its text, as it would for a
        // move.
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        return true;
    }
    case QEvent::ContextMenu: {
        auto *request = static_cast<QContextMenuEvent *>(event);
        // A fresh menu is built for each request and deletes itself when closed; only Paste is
        // rewired, while cut, copy and undo keep their standard handlers.
        QMenu *menu = edit->createStandardContextMenu();
        menu->setAttribute(Qt::WA_DeleteOnClose);
        if (QAction *paste = pasteActionOf(*menu)) {
            // Every earlier receiver of triggered is removed first; otherwise the edit's own paste
            // would also run and insert the raw clipboard.
            disconnect(paste, &QAction::triggered, nullptr, nullptr);
            connect(paste, &QAction::triggered, edit, [this, edit] {
                insertAccepted(edit, QGuiApplication::clipboard()->text());
            });
        }
        menu->popup(request->globalPos());
        // Consuming the event keeps the edit from showing its own unfiltered menu as well.
        return true;
    }
    default:
        return false;
    }
}

bool KeyCharFilter::eventFilter(QObject *watched, QEvent *event)
{
    // An event that pastesFiltered declines still goes through the typed-character check below.
    if (auto *edit = qobject_cast<QLineEdit *>(watched); edit && pastesFiltered(edit, event))
        return true;
    QString typed;
    if (event->type() == QEvent::KeyPress)
        typed = typedCharacters(*static_cast<QKeyEvent *>(event));
    else if (event->type() == QEvent::InputMethod)
        typed = static_cast<QInputMethodEvent *>(event)->commitString();
    // One refused character rejects the whole event: an input method committing "a1" to a
    // digits-only edit inserts neither character.
    if (!typed.isEmpty() && !acceptsAll(typed)) {
        if (m_onDrop == OnDrop::Beep)
            QApplication::beep();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
