/*
 * Wires the announcer window's icon clicks, icon menu items and hide and exit buttons to three
 * actions: show the window, hide it and close the program. Qt's quit on the last window closed is
 * turned off for the object's lifetime and put back by the destructor. The program instead ends
 * when the main window itself receives a Close event, seen through an event filter.
 */
#include "calling/AnnouncerTray.h"

#include "core/HandlerWiring.h"
#include "core/MainWindow.h"

#include <QApplication>
#include <QEvent>
#include <QSystemTrayIcon>

AnnouncerTray::AnnouncerTray(TFormmain &window)
    : QObject(&window), m_window(window), m_quitOnLastWindowClosed(QApplication::quitOnLastWindowClosed()),
      m_notificationAreaAvailable(&QSystemTrayIcon::isSystemTrayAvailable)
{
    // Without an icon no click is wired; the menu items and buttons below are wired either way.
    if (window.TNIcon1) {
        connect(window.TNIcon1, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            // The context reason needs nothing here: the icon opens pm1 itself.
            if (reason == QSystemTrayIcon::Trigger)
                runGuarded([this] { TNIcon1Click(); });
            else if (reason == QSystemTrayIcon::DoubleClick)
                runGuarded([this] { TNIcon1DblClick(); });
        });
    }
    connectTriggered(window.R1, this, &AnnouncerTray::R1Click);
    connectTriggered(window.X1, this, &AnnouncerTray::X1Click);
    connectTriggered(window.X2, this, &AnnouncerTray::X2Click);
    connectClicked(window.BitBtn78, this, &AnnouncerTray::BitBtn78Click);
    connectClicked(window.BitBtn80, this, &AnnouncerTray::BitBtn80Click);

    // A message box closed while the window is hidden would otherwise count
    // as the last window closed and end the announcer; the program ends when
    // its main window closes instead.
    QApplication::setQuitOnLastWindowClosed(false);
    window.installEventFilter(this);
}

// Puts back the setting saved at construction.
AnnouncerTray::~AnnouncerTray() { QApplication::setQuitOnLastWindowClosed(m_quitOnLastWindowClosed); }

bool AnnouncerTray::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_window && event->type() == QEvent::Close)
        QCoreApplication::quit();
    return QObject::eventFilter(watched, event);
}

void AnnouncerTray::showIfHidden()
{
    if (m_window.isHidden())
        m_window.show();
}

void AnnouncerTray::hideIfShown()
{
    if (m_window.isHidden())
        return;
    // Asked anew at each hide, so a notification area that appears or disappears while the program
    // runs is followed.
    if (m_notificationAreaAvailable())
        m_window.hide();
    else
        m_window.showMinimized();
}

void AnnouncerTray::closeAndEnd()
{
    m_window.close();
    // Quit is also called directly, so ending does not depend on the filter receiving the close.
    QCoreApplication::quit();
}

void AnnouncerTray::TNIcon1Click() { showIfHidden(); }
void AnnouncerTray::TNIcon1DblClick() { showIfHidden(); }
void AnnouncerTray::R1Click() { showIfHidden(); }
void AnnouncerTray::X1Click() { hideIfShown(); }
void AnnouncerTray::BitBtn78Click() { hideIfShown(); }
void AnnouncerTray::X2Click() { closeAndEnd(); }
void AnnouncerTray::BitBtn80Click() { closeAndEnd(); }
