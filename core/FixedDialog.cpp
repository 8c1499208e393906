#include "core/FixedDialog.h"

#include <QGuiApplication>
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
    QScreen *screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    window.adjustSize();
    window.move(screen->availableGeometry().center() - window.rect().center());
}
