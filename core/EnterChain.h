#pragma once
#include <QHash>
#include <QList>
#include <QObject>
#include <functional>

class QWidget;

// Enter in an entry field runs that field's step, usually a move of the
// focus on to the next field; the key then goes no further. Other keys are
// left alone. Steps run guarded, so an error ends in the error box.
class EnterChain : public QObject {
    Q_OBJECT
public:
    explicit EnterChain(QObject *owner);

    void on(QWidget *field, std::function<void()> step);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QHash<QObject *, std::function<void()>> m_steps;
};

// True when the widget is shown and enabled, so that it can take the focus.
bool canTakeFocus(const QWidget *widget);
// Focuses the first candidate that can take the focus; false when none can.
bool focusFirstAvailable(const QList<QWidget *> &candidates);
