#pragma once
#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QWidget>

// Work on the user-interface thread that may take seconds (a query over
// years of slips, a statement build or save). While one lives its widgets
// are disabled, so no second action on the same data starts, and pulse(),
// which the long loops call, lets the window paint and its timers run; user
// input waits until the work ends. Outside of one, and inside any
// transaction, pulse() does nothing: the other program never waits for a
// repaint. While a select of the connection reads on, the timers wait too.
class LongWork {
public:
    explicit LongWork(const QList<QWidget *> &disabled);
    ~LongWork();
    LongWork(const LongWork &) = delete;
    LongWork &operator=(const LongWork &) = delete;

    static void pulse();
    static bool running();

private:
    QList<QPointer<QWidget>> m_disabled;
    LongWork *m_outer = nullptr;
    QElapsedTimer m_sinceEvents;
};
