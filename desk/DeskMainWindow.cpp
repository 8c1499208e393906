/*
 * Builds the desk's main window. The constructor installs an application-wide event filter,
 * removed again in the destructor, so a vertical wheel turn over a focused grid moves it by one
 * row. On show it runs the login and ends the program with status 0 when nobody logs in. Otherwise
 * it lists the operator's rights, connects, and loads the settings. On close it runs the base
 * close and then copies the database file into the backup folder, swallowing any exception from
 * either step.
 */
#include "desk/DeskMainWindow.h"

#include "core/DataMod.h"
#include "core/DatabaseFiles.h"
#include "core/Global.h"
#include "core/KqrGrid.h"
#include "core/temp.h"
#include "platform/Clock.h"

#include <QApplication>
#include <QDir>
#include <QWheelEvent>

DeskMainWindow::DeskMainWindow(LoginRunner login, QWidget *parent)
    : TFormmain(ProgramKind::Desk, parent), m_login(std::move(login))
{
    qApp->installEventFilter(this);
}

DeskMainWindow::~DeskMainWindow() { qApp->removeEventFilter(this); }

void DeskMainWindow::FormShow()
{
    // The program ends if no login runner is set, if it returns false, or if LoggedIn is still
    // false afterwards.
    if (!m_login || !m_login() || !LoggedIn) {
        // Nobody logging in is no error.
        endProgram(0);
        return;
    }
    Memo2->clear();
    for (const QString &right : SplitText(CurrentOperatorRights, QLatin1Char('|')))
        Memo2->appendPlainText(right);
    // Nothing more is set up when connecting fails.
    if (!connectOrEnd())
        return;
    showPage(TabSheet1);
    presetScreens();
    loadSettingsIntoControls(false);
    GlobalSettings->SaveSettings();
}

void DeskMainWindow::FormClose()
{
    try {
        TFormmain::FormClose();
        copyDatabaseToBackupFolder(Clock::now());
    } catch (...) {
    }
}

// Keeps the first 10 characters, year down to hour, so every close within one hour gives the same
// name, followed by the database file name.
QString DeskMainWindow::backupCopyName(const QDateTime &closeTime)
{
    return closeTime.toString(QStringLiteral("yyyyMMddHHmmss")).left(10) +
           QString::fromLatin1(TDemoDM::DatabaseFileName);
}

void DeskMainWindow::copyDatabaseToBackupFolder(const QDateTime &closeTime)
{
    const QString folder = GlobalSettings->AutoBackupFolder;
    if (folder.isEmpty())
        return;
    QDir dir(folder);
    // One level only: a folder under a missing parent gets no copy.
    if (!dir.exists() && !QDir().mkdir(folder))
        return;
    // Failures are silent: the program ends normally without a copy.
    DatabaseFiles::snapshot(TDemoDM::databasePath(), dir.filePath(backupCopyName(closeTime)));
}

QList<KqrGrid *> DeskMainWindow::wheelGrids() const
{
    return {DBGrid1, DBGrid2, DBGrid3, DBGrid4, DBGrid5, DBGrid6, DBGrid12, DBGrid13};
}

bool DeskMainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true keeps the wheel event from its target widget, so the grid is not scrolled a
    // second time.
    if (event->type() == QEvent::Wheel && ApplicationEvents1Message(event))
        return true;
    return TFormmain::eventFilter(watched, event);
}

bool DeskMainWindow::ApplicationEvents1Message(QEvent *event)
{
    auto *wheel = static_cast<QWheelEvent *>(event);
    // Horizontal wheel turns fall through to normal handling.
    if (!KqrGrid::isVerticalWheel(*wheel))
        return false;
    // The first focused grid, in the order wheelGrids lists them, takes the event.
    for (KqrGrid *grid : wheelGrids()) {
        if (!grid->hasFocus())
            continue;
        // One row per wheel message, whatever its distance.
        grid->moveCurrentRow(wheel->angleDelta().y() > 0 ? -1 : 1);
        return true;
    }
    return false;
}
