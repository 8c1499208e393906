#pragma once
#include <QObject>
#include <functional>

class TFormmain;

// The announcer's notification-area icon TNIcon1 with its menu pm1, and the
// window's hide, show and exit buttons. Hidden, the window has no task-bar
// entry and the loop goes on; only the icon brings it back. Where the desktop
// has no notification area there is no icon to bring it back, so hiding
// minimizes the window to the task bar instead.
class AnnouncerTray : public QObject {
    Q_OBJECT
public:
    explicit AnnouncerTray(TFormmain &window);
    ~AnnouncerTray() override;

    // Asked at each hide; by default whether the desktop has a notification area.
    void setNotificationAreaCheck(std::function<bool()> check) { m_notificationAreaAvailable = std::move(check); }

    void TNIcon1Click();
    void TNIcon1DblClick();
    // Icon menu "显示", "隐藏", "退出".
    void R1Click();
    void X1Click();
    void X2Click();
    // "隐藏到电脑右下角", "退出系统".
    void BitBtn78Click();
    void BitBtn80Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showIfHidden();
    void hideIfShown();
    void closeAndEnd();

    TFormmain &m_window;
    bool m_quitOnLastWindowClosed;
    std::function<bool()> m_notificationAreaAvailable;
};
