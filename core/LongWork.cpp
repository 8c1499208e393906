#include "core/LongWork.h"

#include "core/DataMod.h"

#include <QCoreApplication>

namespace {
LongWork *innermost = nullptr;
// Often enough for a moving bar, seldom enough to cost nothing.
constexpr qint64 PaintEveryMs = 40;
} // namespace

LongWork::LongWork(const QList<QWidget *> &disabled) : m_outer(innermost)
{
    for (QWidget *widget : disabled) {
        if (widget && widget->isEnabled()) {
            widget->setEnabled(false);
            m_disabled << widget;
        }
    }
    innermost = this;
}

LongWork::~LongWork()
{
    innermost = m_outer;
    for (const QPointer<QWidget> &widget : std::as_const(m_disabled))
        if (widget)
            widget->setEnabled(true);
}

bool LongWork::running() { return innermost != nullptr; }

void LongWork::pulse()
{
    if (!innermost || WriteTransaction::active())
        return;
    // The first pulse always lets the window paint; later ones when the last is a while ago.
    QElapsedTimer &since = innermost->m_sinceEvents;
    if (since.isValid() && since.elapsed() < PaintEveryMs)
        return;
    // A timer of this program could start a write transaction of its own.
    if (transactionOpen())
        return;
    // Nor while a select reads on: the window paints, the timers wait.
    QEventLoop::ProcessEventsFlags flags = QEventLoop::ExcludeUserInputEvents;
    if (statementReading())
        flags |= QEventLoop::X11ExcludeTimers;
    QCoreApplication::processEvents(flags);
    since.start();
}
