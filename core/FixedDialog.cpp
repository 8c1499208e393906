/*
 * Fixes a dialog's size to its layout, centres a window on its screen, and makes Escape leave a
 * dialog open through a filter object owned by the dialog.
 */
#include "core/FixedDialog.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QScreen>
#include <QWidget>

void fixDialogSize(QWidget &dialog)
{
    if (QLayout *layout = dialog.layout())
        layout->setSizeConstraint(QLayout::SetFixedSize);
    dialog.setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
}

void centreOnScreen(QWidget &window)
{
    // Before the window is shown it may have no screen yet, so the primary screen is used; with no
    // screen at all the window is not moved.
    QScreen *screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The size is settled first, so that the centre taken from rect() is the final one.
    window.adjustSize();
    window.move(screen->availableGeometry().center() - window.rect().center());
}

namespace {

// Takes the Escape that reaches the dialog, which would otherwise reject it.
class EscapeKeepsOpen : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only a plain Escape delivered to the dialog itself is taken; Escape with a modifier, or
        // one that a child widget handles, goes on as before.
        if (watched == parent() && event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape &&
            static_cast<QKeyEvent *>(event)->modifiers() == Qt::NoModifier) {
            event->accept();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

// The filter is a child of the dialog and is deleted with it.
void keepOpenOnEscape(QWidget &dialog) { dialog.installEventFilter(new EscapeKeepsOpen(&dialog)); }
