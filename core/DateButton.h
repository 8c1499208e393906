#pragma once
#include <QObject>
#include <QPointer>
#include <functional>

class QAbstractButton;
class QLineEdit;
class QWidget;

// The ">>>" button beside a date edit. While the edit or the button has the
// focus the button shows; a click opens the date picker and, on OK, writes
// the picked day into the edit as "yyyy-MM-dd" and runs the after-pick step.
// A button that follows the focus is hidden again after every pick, whatever
// the answer; a click-only one stays shown.
// The object belongs to the button.
class DateButton : public QObject {
    Q_OBJECT
public:
    using AfterPick = std::function<void()>;
    enum class Visibility {
        FollowsFocus, // entering the edit shows the button, leaving it hides it
        ClickOnly     // the edit has no enter or exit step; only the click step
    };

    DateButton(QLineEdit *edit, QAbstractButton *button, AfterPick afterPick = {},
               Visibility visibility = Visibility::FollowsFocus);

    // An after-pick step that moves the focus to next (for example a period's end-date edit).
    static AfterPick focusOn(QWidget *next);

    // The click step; the button's clicked signal runs it guarded.
    void pick();

    QLineEdit *edit() const { return m_edit; }
    QAbstractButton *button() const { return m_button; }

private:
    QPointer<QLineEdit> m_edit;
    QPointer<QAbstractButton> m_button;
    AfterPick m_afterPick;
    Visibility m_visibility;
};
