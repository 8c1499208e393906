#pragma once
#include <QObject>
#include <functional>

class QAction;
class QKeyEvent;
class QLineEdit;
class QMenu;
class QWidget;

// Drops the typed characters an edit does not accept, like a key-press
// handler that sets the key to #0. Only printable characters are judged:
// keys that edit or move (Delete, Backspace, arrows, Home, End, Tab), the
// dialog keys (Enter, Escape) and the shortcuts for select all, copy, cut,
// paste and undo always pass, whatever text the window system gives them.
// Text pasted or dropped into a line edit goes in without the characters
// the filter drops.
class KeyCharFilter : public QObject {
    Q_OBJECT
public:
    enum class OnDrop { Silent, Beep };

    KeyCharFilter(std::function<bool(QChar)> accepts, OnDrop onDrop, QWidget *edit);

    // The characters of the key press that a filter judges; empty for keys that always pass.
    static QString typedCharacters(const QKeyEvent &event);
    // The Paste item of a line edit's standard context menu; null when it has none.
    static QAction *pasteActionOf(const QMenu &menu);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool acceptsAll(const QString &text) const;
    // The characters of text the filter lets through, in order.
    QString accepted(const QString &text) const;
    void insertAccepted(QLineEdit *edit, const QString &text) const;
    // Handles a paste or drop into the edit; false for any other event.
    bool pastesFiltered(QLineEdit *edit, QEvent *event);

    std::function<bool(QChar)> m_accepts;
    OnDrop m_onDrop;
};
