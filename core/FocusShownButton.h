#pragma once
#include <QObject>
#include <QPointer>

class QAbstractButton;
class QWidget;

// The controls beside a button that shows and hides stay where they are.
void keepPlaceWhileHidden(QWidget *button);

// The ">>>" button beside an edit: shown while the edit or the button itself
// has the focus, hidden when the focus moves on to another control. The
// object belongs to the button.
class FocusShownButton : public QObject {
    Q_OBJECT
public:
    FocusShownButton(QWidget *edit, QAbstractButton *button);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_edit;
    QPointer<QAbstractButton> m_button;
};
