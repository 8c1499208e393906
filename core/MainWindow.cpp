/*
 * Builds and runs the main window that the announcer and the desk program share. The constructor
 * sets up the form, menus, window-wide function keys and the per-program look, then runs
 * FormCreate. The first show runs FormShow, which connects the database, runs the start steps and
 * starts the single-shot timer tyy. m_pageChangeFromCode keeps pg1Change from running whenever
 * code switches pages, so page loading follows only user switches. Closing runs FormClose once,
 * while the announcer alone gets a tray icon, a problem notice and a local server that brings the
 * window forward when a running message arrives.
 */
#include "core/MainWindow.h"

#include "core/AnnouncerInstance.h"
#include "core/DataMod.h"
#include "core/DbValues.h"
#include "core/FocusSelectsText.h"
#include "core/ListStatements.h"
#include "core/Global.h"
#include "core/ProblemNotice.h"
#include "core/ReportDatasets.h"
#include "core/SettingsTab.h"
#include "platform/Clock.h"
#include "platform/DateFormats.h"
#include "platform/Errors.h"
#include "platform/FolderOpener.h"
#include "platform/ProgramFolder.h"
#include "platform/SpeechEngine.h"
#include "platform/NumberText.h"
#include "platform/Prompts.h"
#include "platform/Report.h"
#include "platform/ReportDesigner.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMenu>
#include <QScreen>
#include <QShortcut>
#include <QSystemTrayIcon>
#include <QTimer>

// Global pointer to the first window built; the destructor clears it only while it still points to
// that window.
TFormmain *Formmain = nullptr;

namespace {
const QString AnnouncerCaption = QStringLiteral("语音播报软件,请不要关闭此软件！");
} // namespace

TFormmain::TFormmain(ProgramKind kind, QWidget *parent) : QMainWindow(parent), m_kind(kind)
{
    selectTextOnProgramFocus();
    setupUi(this);
    // Only the first window becomes Formmain; any later window leaves it unchanged.
    if (!Formmain)
        Formmain = this;
    // tyy fires once, 300 ms after start(); FormShow starts it when the start steps are over.
    tyy = new QTimer(this);
    tyy->setObjectName(QStringLiteral("tyy"));
    tyy->setInterval(300);
    tyy->setSingleShot(true);
    createReportComponents();
    buildMenus();
    bindFunctionKeys();
    applyProgramLook();
    // A user page switch runs pg1Change through runGuarded, while switches made by showPage or
    // applyProgramLook set the flag and are skipped.
    connect(pg1, &QTabWidget::currentChanged, this, [this] {
        if (!m_pageChangeFromCode)
            runGuarded([this] { pg1Change(); });
    });
    connect(SpeedButton2, &QAbstractButton::clicked, this, [this] { runGuarded([this] { SpeedButton2Click(); }); });
    // FormCreate is virtual, but a call from the base constructor always runs this class's
    // version, never a derived override.
    FormCreate();
}

TFormmain::~TFormmain()
{
    if (Formmain == this)
        Formmain = nullptr;
}

void TFormmain::buildMenus()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addActions({N1, N2, N3, N4, N5});
    QAction *separator = PopupMenu1->addSeparator();
    separator->setObjectName(QStringLiteral("N6"));
    PopupMenu1->addActions({N7, N8, N9});
    setContextMenuPolicy(Qt::CustomContextMenu);
    // The window menu opens only when at least one non-separator item is visible. applyProgramLook
    // always hides N1–N5 and N8, and hides N7 and N9 in the announcer, so the announcer never
    // shows this menu.
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        const bool anyShown = std::any_of(PopupMenu1->actions().cbegin(), PopupMenu1->actions().cend(),
                                          [](QAction *a) { return a->isVisible() && !a->isSeparator(); });
        if (anyShown)
            PopupMenu1->popup(mapToGlobal(pos));
    });

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    PopupMenu2->addAction(N10);
    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    PopupMenu3->addAction(MenuItem4);
    popdel = new QMenu(this);
    popdel->setObjectName(QStringLiteral("popdel"));
    popdel->addAction(MenuItem1);
    popdel->addSeparator();
    popdel->addAction(MenuItem3);
    pm1 = new QMenu(this);
    pm1->setObjectName(QStringLiteral("pm1"));
    pm1->addActions({R1, X1, X2});

    // Each grid menu holds one action and pops up at the grid viewport's position only while that
    // action is visible; applyProgramLook shows N10 and MenuItem4 in the desk program only.
    for (auto [grid, menu] : {std::pair{DBGrid13, PopupMenu2}, std::pair{DBGrid12, PopupMenu3}}) {
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(grid, &QWidget::customContextMenuRequested, this, [grid, menu](const QPoint &pos) {
            if (menu->actions().constFirst()->isVisible())
                menu->popup(grid->viewport()->mapToGlobal(pos));
        });
    }
}

void TFormmain::bindFunctionKeys()
{
    // The keys work on every page and with any focus, also while their menu
    // item is hidden, so each key has its own shortcut on the window.
    for (QAction *action : {N2, N3, N4, N5, N7, N8, N9}) {
        // The action's own shortcut is copied to a window-wide QShortcut, then cleared from the
        // action so the key is bound once. An ambiguous activation triggers the action too.
        auto *key = new QShortcut(action->shortcut(), this);
        key->setContext(Qt::WindowShortcut);
        key->setObjectName(QStringLiteral("key_") + action->objectName());
        connect(key, &QShortcut::activated, action, &QAction::trigger);
        connect(key, &QShortcut::activatedAmbiguously, action, &QAction::trigger);
        action->setShortcut(QKeySequence());
        action->setShortcutVisibleInContextMenu(true);
        // The key text is appended after a tab so the menu still shows the key, since the action
        // no longer carries a shortcut.
        action->setText(action->text() + QLatin1Char('\t') + key->key().toString());
    }
}

void TFormmain::applyProgramLook()
{
    QFont windowFont(QStringLiteral("宋体"));
    windowFont.setPixelSize(14);
    setFont(windowFont);

    const bool announcer = isAnnouncer();
    // N1–N5 and N8 stay hidden in both programs; their keys still work through the window
    // shortcuts.
    for (QAction *a : {N1, N2, N3, N4, N5, N8})
        a->setVisible(false);
    for (QAction *a : {N7, N9, N10, MenuItem4})
        a->setVisible(!announcer);

    struct PageShown {
        QWidget *page;
        bool announcer;
        bool desk;
    };
    // Each entry gives a page's visibility in the announcer and in the desk. The announcer shows
    // only TabSheet8, and the desk shows TabSheet1, 9, 4 and 5.
    const PageShown pages[] = {
        {TabSheet1, false, true},  {TabSheet2, false, false}, {TabSheet3, false, false},
        {TabSheet6, false, false}, {TabSheet7, false, false}, {TabSheet9, false, true},
        {TabSheet8, true, false},  {TabSheet4, false, true},  {TabSheet5, false, true},
    };
    // Hiding tabs and setting the current page can change the current tab, and the flag keeps
    // pg1Change from loading pages during setup.
    m_pageChangeFromCode = true;
    for (const PageShown &p : pages)
        pg1->setTabVisible(pg1->indexOf(p.page), announcer ? p.announcer : p.desk);
    PageControl2->setTabVisible(PageControl2->indexOf(TabSheet22), false);
    pg1->setCurrentWidget(announcer ? TabSheet8 : TabSheet1);
    m_pageChangeFromCode = false;

    // Shown only where the desk keeps its suffix.
    for (QWidget *w : std::initializer_list<QWidget *>{Label69, Edit41, BitBtn59})
        w->setVisible(!announcer);

    if (announcer) {
        setWindowTitle(AnnouncerCaption);
        resize(850, 451);
    } else {
        setWindowTitle(TFormmain::DeskTitle);
        resize(882, 639);
    }
    // Centres the window on the primary screen's available area after it is sized; this is skipped
    // when there is no screen.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // The first column of DBGrid13 and DBGrid12 has no field and shows row numbers, so an export
    // from column 0 writes only its title there.
    DBGrid13->setColumns({{QString(), KqrGrid::RowNumberTitle, 57},
                          {QStringLiteral("xm"), QStringLiteral("姓名"), 162},
                          {QStringLiteral("sj"), QStringLiteral("登记时间"), 231}});
    DBGrid12->setColumns({{QString(), KqrGrid::RowNumberTitle, 57},
                          {QStringLiteral("pdhm"), QStringLiteral("姓名"), 322},
                          {QStringLiteral("sj"), QStringLiteral("呼叫时间"), 301}});
    DBGrid7->setColumns({{QStringLiteral("zgxm"), QStringLiteral("姓名"), 120},
                         {QStringLiteral("py"), QStringLiteral("编号"), 120},
                         {QStringLiteral("bz"), QStringLiteral("类型"), 120}});
}

void TFormmain::createReportComponents()
{
    rmkdst = new Report(this);
    rmkdst->setObjectName(QStringLiteral("rmkdst"));
    // The report takes its two datasets from the data module's qkh and qdd members under the names
    // qkhdb_s and qdddb_s.
    rmkdst->setDataSource(std::make_shared<ReportDatasets>(&TDemoDM::qkh, &TDemoDM::qdd, QStringLiteral("qkhdb_s"),
                                                           QStringLiteral("qdddb_s")));
    RMDesigner1 = new ReportDesigner(this);
    RMDesigner1->setObjectName(QStringLiteral("RMDesigner1"));
    rmkdst->setDesigner(RMDesigner1);
}

void TFormmain::showPage(QWidget *page)
{
    m_pageChangeFromCode = true;
    pg1->setCurrentWidget(page);
    m_pageChangeFromCode = false;
}

void TFormmain::FormCreate()
{
    // A failure to set the date formats is ignored so that creation goes on.
    try {
        SetDateTimeFormats();
    } catch (...) {
    }
    if (isAnnouncer()) {
        TNIcon1 = new QSystemTrayIcon(this);
        TNIcon1->setObjectName(QStringLiteral("TNIcon1"));
        // Falls back to a standard volume icon when the application has no window icon.
        TNIcon1->setIcon(QApplication::windowIcon().isNull() ? style()->standardIcon(QStyle::SP_MediaVolume)
                                                             : QApplication::windowIcon());
        TNIcon1->setToolTip(QStringLiteral("语音播放系统(打开功放或喇叭系统有叫号信息语音播放功能)"));
        TNIcon1->setContextMenu(pm1);
        TNIcon1->setVisible(true);
        // problems is created only here, so it exists only in the announcer; startStep and
        // fallBackFromBadVoiceRate report through it.
        problems = new ProblemNotice(statusBar(), TNIcon1, AnnouncerTitle, this);
        listenForRunningNotice();
    }
    fillVoiceList();
}

void TFormmain::fillVoiceList()
{
    try {
        ComboBox9->clear();
        ComboBox9->addItems(speechEngine().voiceDescriptions());
    } catch (...) {
        // A machine without speech starts with an empty list.
    }
}

void TFormmain::SetDateTimeFormats() { DateFormats::apply(); }

void TFormmain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // A show event comes each time the window becomes visible, and m_shown lets FormShow run on
    // the first one only.
    if (m_shown)
        return;
    m_shown = true;
    runGuarded([this] { FormShow(); });
}

bool TFormmain::connectOrEnd()
{
    // On success the grids get their queries; otherwise the refusal text is shown and the program
    // ends with status 1.
    if (DemoDM->Connect()) {
        bindGrids();
        return true;
    }
    showMessage(DemoDM->refusal());
    endProgram(1);
    return false;
}

void TFormmain::bindGrids()
{
    const std::pair<KqrGrid *, Query *> bindings[] = {
        {DBGrid13, DemoDM->qwcx}, {DBGrid12, DemoDM->qpdcx}, {DBGrid7, DemoDM->qzg},
        {DBGrid1, DemoDM->qsplsb}, {DBGrid5, DemoDM->qkh2},  {DBGrid6, DemoDM->qsp},
        {DBGrid10, DemoDM->qfk},   {DBGrid11, DemoDM->qbzcx}, {DBGridEh1, DemoDM->qzhcx},
        {DBGrid2, DemoDM->qdjcx},  {DBGrid4, DemoDM->qdjcx},  {DBGrid3, DemoDM->qdjhz},
        {DBGrid8, DemoDM->qfx},    {DBGrid9, DemoDM->qfx},
    };
    // A grid that already shows its query is not rebound, so repeated calls change nothing.
    // DBGrid2 and DBGrid4 share qdjcx, and DBGrid8 and DBGrid9 share qfx.
    for (const auto &[grid, query] : bindings)
        if (grid->query() != query)
            grid->setQuery(query);
}

void TFormmain::endProgram(int exitStatus)
{
    m_programEnded = true;
    m_exitStatus = exitStatus;
    if (tyy)
        tyy->stop();
    // The exit is queued through a zero-delay timer so the running step returns first, and tyy is
    // stopped so no tick follows the end.
    QTimer::singleShot(0, this, [exitStatus] { QCoreApplication::exit(exitStatus); });
}

void TFormmain::FormShow()
{
    Memo2->clear();
    LoggedIn = true;
    if (!connectOrEnd())
        return;
    // Nobody may be there to answer an error box: what goes wrong now is
    // reported without stopping, and the loop starts in any case.
    startStep(QStringLiteral("start"), [this] {
        presetScreens();
        purgeSpokenRowsOfOtherDays();
    });
    startStep(QStringLiteral("settings"), [this] {
        fallBackFromBadVoiceRate();
        loadSettingsIntoControls(true);
        GlobalSettings->SaveSettings();
    });
    // tyy is single-shot, so this gives one tick 300 ms later.
    tyy->start();
}

void TFormmain::startStep(const QString &key, const std::function<void()> &step)
{
    try {
        step();
    } catch (const std::exception &error) {
        problems->report(key, errorText(error));
    }
}

void TFormmain::purgeSpokenRowsOfOtherDays()
{
    // Deletes the spoken rows (bz "Y") of every day but today, so x_yyb keeps today's rows and the
    // other days' rows with a different bz.
    Query *q = DemoDM->qyyup;
    q->close();
    q->setSql(QStringLiteral("delete from x_yyb where drq<> :t0 and bz= :bz "));
    q->setParam(QStringLiteral("t0"), Clock::today());
    q->setParam(QStringLiteral("bz"), QStringLiteral("Y"));
    q->execSql();
}

void TFormmain::fallBackFromBadVoiceRate()
{
    // Works on the setting itself by reference, so the default written below is what
    // loadSettingsIntoControls shows and SaveSettings stores.
    QString &rate = GlobalSettings->VoiceRate;
    // An empty rate is left to loadSettingsIntoControls, which sets the default without a report.
    if (rate.isEmpty())
        return;
    // A rate that converts and lies within MinRate..MaxRate returns here. A conversion that throws
    // AppError, or a value outside the range, falls through to the report and the default -2.
    try {
        const int value = NumberText::toInteger(rate);
        if (value >= SpeechEngine::MinRate && value <= SpeechEngine::MaxRate)
            return;
    } catch (const AppError &) {
    }
    const QString defaultRate = QStringLiteral("-2");
    problems->report(QStringLiteral("rate"), QStringLiteral("语音播放速度“%1”无效，已改用 %2").arg(rate, defaultRate));
    rate = defaultRate;
}

void TFormmain::presetScreens()
{
    BitBtn9->click();
    presetQueryScreens();
    ComboBox2->setEditText(CurrentOperatorName);
    fillTableNumbers();
    openWaitingList();
    openSlipLines();
}

void TFormmain::presetQueryScreens()
{
    const QDate today = Clock::today();
    auto dayText = [](const QDate &d) { return DateFormats::formatDate(d); };
    // Example: in a 31-day month, Edit71 gets day 1 and Edit72 day 31, while Edit14, Edit19 and
    // Edit34 get the day 30 days before today.
    Edit14->setText(dayText(today.addDays(-30)));
    Edit15->setText(dayText(today));
    Edit11->clear();
    Edit12->clear();
    Edit13->clear();
    Edit19->setText(dayText(today.addDays(-30)));
    Edit20->setText(dayText(today));
    Edit34->setText(dayText(today.addDays(-30)));
    Edit35->setText(dayText(today));
    Edit71->setText(dayText(QDate(today.year(), today.month(), 1)));
    Edit72->setText(dayText(QDate(today.year(), today.month(), today.daysInMonth())));
    Edit42->clear();
    Edit43->setText(dayText(today));
    Edit44->setText(dayText(today));
    Edit17->clear();
    Edit16->clear();
}

void TFormmain::fillTableNumbers()
{
    // Signals are blocked so that refilling and clearing the box run no change handler.
    const QSignalBlocker block(cbzh);
    cbzh->clear();
    Query *q = DemoDM->qcx;
    // Each zbh value becomes one item in the statement's order, and the query is closed once read.
    ListStatements::open(q, ListStatements::TableNumbers);
    for (q->first(); !q->eof(); q->next())
        cbzh->addItem(q->fieldText(QStringLiteral("zbh")));
    q->close();
    // The first item added became current; no number is chosen yet.
    cbzh->setCurrentIndex(-1);
    cbzh->setEditText(QString());
}

void TFormmain::openWaitingList()
{
    Query *q = DemoDM->qwcx;
    q->close();
    // Today's waiting entries whose zt is 否, oldest sj first; DBGrid13 shows them once bindGrids
    // has run.
    q->setSql(QStringLiteral("select * from x_waitb where drq= :drq and zt= :zt order by sj "));
    q->setParam(QStringLiteral("drq"), Clock::today());
    q->setParam(QStringLiteral("zt"), QStringLiteral("否"));
    q->open();
}

void TFormmain::openSlipLines()
{
    Query *q = DemoDM->qsplsb;
    q->close();
    q->setSql(QStringLiteral("select * from x_djmxlsb order by iid "));
    q->open();
}

void TFormmain::showVoiceName(const QString &voiceName)
{
    const QSignalBlocker block(ComboBox9);
    // The list opens on the voice's row: the first of that description, in any letter case.
    ComboBox9->setCurrentIndex(ComboBox9->findText(voiceName, Qt::MatchFixedString));
    // On an editable box this keeps the stored name shown even when no row matches and the index
    // is -1.
    ComboBox9->setEditText(voiceName);
}

void TFormmain::selectComboItem(QComboBox *box, const QString &text)
{
    const QSignalBlocker block(box);
    // A text that is not in the list gives index -1, so the box shows no item.
    box->setCurrentIndex(box->findText(text));
}

void TFormmain::loadSettingsIntoControls(bool withVoiceBoxes)
{
    TGlobal &settings = *GlobalSettings;
    // Empty settings get their defaults written back into GlobalSettings, so a later SaveSettings
    // stores them.
    if (settings.VoiceRate.isEmpty())
        settings.VoiceRate = QStringLiteral("-2");
    spnedt_Width->setValue(NumberText::toInteger(settings.VoiceRate));
    if (settings.AutoBackupFolder.isEmpty())
        settings.AutoBackupFolder = ProgramFolder::path() + QStringLiteral("backup");
    if (settings.PrintPicture.isEmpty())
        settings.PrintPicture = ProgramFolder::path() + QStringLiteral("logo.bmp");
    Edit28->setText(settings.PrintPicture);
    // With withVoiceBoxes false, ComboBox9 and cbqz keep what they show.
    if (withVoiceBoxes)
        showVoiceName(settings.VoiceName);
    Edit41->setText(settings.CallSuffix);
    if (withVoiceBoxes)
        selectComboItem(cbqz, settings.DoorbellBeforeCall);
}

void TFormmain::pg1Change()
{
    QWidget *page = pg1->currentWidget();
    // Each page refreshes its content when the user switches to it, several by clicking that
    // page's own button so that the same handler runs as for a manual click.
    if (page == TabSheet9) {
        BitBtn61->click();
    } else if (page == TabSheet8) {
        // TabSheet8 reloads its controls from GlobalSettings, writing the default rate back when
        // it is empty, and reopens qzhcx with the table-number list.
        TGlobal &settings = *GlobalSettings;
        showVoiceName(settings.VoiceName);
        if (settings.VoiceRate.isEmpty())
            settings.VoiceRate = QStringLiteral("-2");
        spnedt_Width->setValue(settings.VoiceRate.toInt());
        selectComboItem(cbqz, settings.DoorbellBeforeCall);
        Edit41->setText(settings.CallSuffix);
        ListStatements::open(DemoDM->qzhcx, ListStatements::TableNumbers);
    } else if (page == TabSheet7) {
        BitBtn92->click();
    } else if (page == TabSheet5) {
        SettingsTab::load(*this);
    } else if (page == TabSheet2) {
        BitBtn14->click();
    } else if (page == TabSheet4) {
        // TabSheet4 reopens the customer, goods and staff lists before it loads the company
        // settings.
        const std::pair<Query *, QString> lists[] = {
            {DemoDM->qkh2, ListStatements::Customers},
            {DemoDM->qsp, ListStatements::Goods},
            {DemoDM->qzg, QStringLiteral("select * from zgxxb  order by iid ")},
        };
        for (const auto &[q, sql] : lists)
            ListStatements::open(q, sql);
        SettingsTab::loadCompanySettings(*this);
    }
}

void TFormmain::closeEvent(QCloseEvent *event)
{
    // m_closed lets FormClose run once even if close events repeat, and its errors are swallowed
    // so the window still closes.
    if (!m_closed) {
        m_closed = true;
        try {
            FormClose();
        } catch (...) {
        }
    }
    // The tray icon is hidden so that it does not stay after the window closes.
    if (TNIcon1)
        TNIcon1->hide();
    event->accept();
    QMainWindow::closeEvent(event);
}

void TFormmain::FormClose()
{
    // Without a data module there is nothing to close.
    if (!DemoDM)
        return;
    DemoDM->qwcx->close();
    DemoDM->qpdcx->close();
    DemoDM->Disconnect();
}

void TFormmain::listenForRunningNotice()
{
    m_noticeServer = new QLocalServer(this);
    // UserAccessOption limits the server to the current user.
    m_noticeServer->setSocketOptions(QLocalServer::UserAccessOption);
    const QString name = AnnouncerInstance::serverName();
    if (!m_noticeServer->listen(name)) {
        // What is left under the name is an announcer's that ended without
        // closing it: the folder's lock lets one announcer run at a time.
        QLocalServer::removeServer(name);
        // If listening fails again, the window runs without answering notices.
        if (!m_noticeServer->listen(name))
            return;
    }
    connect(m_noticeServer, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_noticeServer->nextPendingConnection()) {
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                // The socket is read only once at least as many bytes as the running message have
                // arrived; shorter chunks wait for the next readyRead.
                const qint64 expected = qint64(qstrlen(AnnouncerInstance::RunningMessage));
                if (socket->bytesAvailable() < expected)
                    return;
                // Surrounding whitespace, such as a trailing newline, is dropped before the
                // comparison.
                const QByteArray message = socket->readAll().trimmed();
                // The sender waits for the hang-up, not for someone to close the notice.
                socket->disconnectFromServer();
                if (message == AnnouncerInstance::RunningMessage)
                    QTimer::singleShot(0, this, [this] { runGuarded([this] { showAlreadyRunningNotice(); }); });
            });
            // Each socket deletes itself after the hang-up.
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

void TFormmain::showAlreadyRunningNotice()
{
    prompts().message(QStringLiteral("信息"),
                      QStringLiteral("程序\" nuvarapp_kqrvox \"已经运行了。"),
                      Prompts::Icon::Information);
    // A minimized window is restored; otherwise it is shown, raised and activated so it comes to
    // the front.
    if (isMinimized())
        showNormal();
    else {
        show();
        raise();
        activateWindow();
    }
}

void TFormmain::SpeedButton2Click()
{
    openFolderInFileManager(ProgramFolder::path() + QStringLiteral("帮助说明"));
}
