#pragma once
#include <QList>
#include <QObject>
#include <QString>
#include <utility>

class QLabel;
class QStatusBar;
class QSystemTrayIcon;

// What keeps an unattended program from doing its work, shown without
// stopping it: a line in the window's status bar, the notification-area
// icon's hint, and one balloon for each new problem. Each source of trouble
// reports under its own key and clears its key once the trouble is over.
class ProblemNotice : public QObject {
    Q_OBJECT
public:
    // icon may be null; its hint at construction is kept as the first line.
    ProblemNotice(QStatusBar *bar, QSystemTrayIcon *icon, const QString &caption, QObject *parent);

    void report(const QString &key, const QString &text);
    void clear(const QString &key);
    // Every problem reported and not cleared, one per line, oldest first.
    QString text() const;

private:
    // news: the problem just reported or changed, empty after a clear.
    void showAll(const QString &news);

    QLabel *m_line;
    QSystemTrayIcon *m_icon;
    QString m_caption;
    QString m_hint;
    QList<std::pair<QString, QString>> m_problems;
};
