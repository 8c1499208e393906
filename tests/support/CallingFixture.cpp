/*
 * Builds a main window for calling tests on the fixture's database, recorders and scripted
 * prompts, and offers helpers that insert and read back rows of x_waitb and x_pdhmb. Members are
 * built in declaration order, so the database, the recorders and the GlobalSettings of
 * SettingsHolder all exist before the window, which is made last.
 */
#include "support/CallingFixture.h"

#include "calling/CallingHandlers.h"
#include "core/Global.h"
#include "platform/FolderOpener.h"
#include "core/DataMod.h"
#include "support/XlsReadBack.h"

#include <QFile>
#include <QtTest>

// GlobalSettings is made here and deleted in the destructor, so it outlives the window on both
// sides.
CallingFixture::SettingsHolder::SettingsHolder()
{
    GlobalSettings = new TGlobal;
    GlobalSettings->VoiceName = QStringLiteral("Chinese (Mandarin, latin as English)");
    GlobalSettings->VoiceRate = QStringLiteral("-2");
    GlobalSettings->CallSuffix = QStringLiteral("取药");
    GlobalSettings->DoorbellBeforeCall = QStringLiteral("否");
}

CallingFixture::SettingsHolder::~SettingsHolder()
{
    delete GlobalSettings;
    GlobalSettings = nullptr;
}

// The folder opener is swapped in before the grids are bound and the handlers installed, so a
// folder opened during setup is already recorded.
CallingFixture::CallingFixture(ProgramKind kind, const Installer &install)
    : m_window(std::make_unique<TFormmain>(kind))
{
    setFolderOpener([this](const QString &folder) { openedFolders << folder; });
    m_window->bindGrids();
    if (install)
        install(*m_window);
    else
        installSharedCallingHandlers(*m_window);
    m_window->presetQueryScreens();
    reloadWaitingList();
}

// The window goes first, while the folder opener still records into this fixture; the default
// opener comes back only afterwards.
CallingFixture::~CallingFixture()
{
    m_window.reset();
    setFolderOpener({});
}

void CallingFixture::reloadWaitingList() { m_window->openWaitingList(); }

QByteArray CallingFixture::exportThrough(QAbstractButton *button)
{
    QFile file(exportToNewFile(prompts, data.folder(), button));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void CallingFixture::addWaiting(const QString &name, const QDateTime &registered)
{
    // drq takes only the day of registered, sj the full moment.
    data.exec(QStringLiteral("insert into x_waitb(xm,drq,sj,zt) values(:xm,:drq,:sj,'否')"),
                     {{"xm", name}, {"drq", registered.date()}, {"sj", registered}});
}

void CallingFixture::addLogged(const QString &called, const QDateTime &calledAt)
{
    data.exec(QStringLiteral("insert into x_pdhmb(pdhm,sj,drq) values(:pdhm,:sj,:drq)"),
                     {{"pdhm", called}, {"sj", calledAt}, {"drq", calledAt.date()}});
}

QStringList CallingFixture::column(const QString &sql) { return firstColumnValues(sql); }

// Rows with equal sj come back in iid order.
QStringList CallingFixture::waitingNames() { return column(QStringLiteral("select xm from x_waitb order by sj, iid")); }

QStringList CallingFixture::loggedNames() { return column(QStringLiteral("select pdhm from x_pdhmb order by iid")); }
