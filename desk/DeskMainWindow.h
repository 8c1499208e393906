#pragma once
#include "core/MainWindow.h"

#include <QDateTime>
#include <functional>

class KqrGrid;

// The desk's main window: login before anything else, the calling page
// first, no announcer duties, and a copy of the database file at every close.
class DeskMainWindow : public TFormmain {
    Q_OBJECT
public:
    // Shows the login; true once someone logged in.
    using LoginRunner = std::function<bool()>;

    explicit DeskMainWindow(LoginRunner login, QWidget *parent = nullptr);
    ~DeskMainWindow() override;

    void FormShow() override;
    void FormClose() override;

    // The hourly copy of the database file into the backup folder; failures are silent.
    static void copyDatabaseToBackupFolder(const QDateTime &closeTime);
    // The copy's file name for a close at that time.
    static QString backupCopyName(const QDateTime &closeTime);

    // The grids the wheel moves by one row while they have the focus, in the order they are tried.
    QList<KqrGrid *> wheelGrids() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool ApplicationEvents1Message(QEvent *event);

    LoginRunner m_login;
};
