#pragma once
#include <QMainWindow>
#include <QPointer>
#include <functional>

#include "ui_main.h"

class ProblemNotice;
class QLocalServer;
class QMenu;
class Report;
class ReportDesigner;
class QSystemTrayIcon;
class QTimer;

// Which program runs the window.
enum class ProgramKind { Announcer, Desk };

// The main window shell both programs share: pages, menus, function keys,
// creation, show and closing steps. Subsystem handler classes connect to its
// named controls; the desk overrides the steps it does differently.
class TFormmain : public QMainWindow, public Ui::TFormmain {
    Q_OBJECT
public:
    static inline const QString DeskTitle = QStringLiteral("排队叫号取药系统");
    static inline const QString AnnouncerTitle = QStringLiteral("语音播报软件");

    explicit TFormmain(ProgramKind kind, QWidget *parent = nullptr);
    ~TFormmain() override;

    ProgramKind kind() const { return m_kind; }
    bool isAnnouncer() const { return m_kind == ProgramKind::Announcer; }

    // Menus and shell components.
    QMenu *PopupMenu1 = nullptr;
    QMenu *PopupMenu2 = nullptr;
    QMenu *PopupMenu3 = nullptr;
    QMenu *popdel = nullptr;
    QMenu *pm1 = nullptr;
    // The announcer's trouble, shown without stopping its loop; announcer only.
    ProblemNotice *problems = nullptr;
    QTimer *tyy = nullptr;
    QSystemTrayIcon *TNIcon1 = nullptr; // announcer only
    // The slip report over the print tables (qkhdb_s, qdddb_s) and its designer.
    Report *rmkdst = nullptr;
    ReportDesigner *RMDesigner1 = nullptr;

    // Makes a page current from code: runs no page-switch loading.
    void showPage(QWidget *page);
    // True once a step ended the program (for example on "data error").
    bool programEnded() const { return m_programEnded; }
    // The program's exit status that step gave: 0 when nothing went wrong.
    int exitStatus() const { return m_exitStatus; }

    // Steps, public so that tests and the desk can run them.
    virtual void FormCreate();
    virtual void FormShow();
    virtual void FormClose();
    virtual void pg1Change();
    void SetDateTimeFormats();

    // Show-step pieces the desk reuses.
    // New slip, query dates, cashier, table numbers, waiting list and slip lines.
    void presetScreens();
    void presetQueryScreens();
    // Refills the table-number box cbzh; it shows no number afterwards.
    void fillTableNumbers();
    void openWaitingList();
    void openSlipLines();
    // Loads the rate, backup folder, picture and suffix; the announcer also the voice box and door bell.
    void loadSettingsIntoControls(bool withVoiceBoxes);
    // Connects the database; on failure shows "data error" and ends the program.
    bool connectOrEnd();
    // Shows the data module's lists in their grids.
    void bindGrids();
    // Ends the program with that exit status: the window closes and the event loop returns.
    void endProgram(int exitStatus);

    // Notice for message 0x1401, sent as the text "0x1401" to the program
    // folder's local server (AnnouncerInstance) by any process.
    void showAlreadyRunningNotice();
    // Fills ComboBox9 with the installed voices; errors leave it empty.
    void fillVoiceList();
    // Shows the voice in ComboBox9 and makes its row the list's current one;
    // runs no change handler, so nothing is saved.
    void showVoiceName(const QString &voiceName);
    // Opens the help folder.
    void SpeedButton2Click();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenus();
    void bindFunctionKeys();
    void applyProgramLook();
    void listenForRunningNotice();
    void createReportComponents();
    void selectComboItem(QComboBox *box, const QString &text);
    // Announcer start: runs a step after the connection; its error is
    // reported under key and the start goes on, so the loop always starts.
    void startStep(const QString &key, const std::function<void()> &step);
    void purgeSpokenRowsOfOtherDays();
    // A rate in the settings file that is no whole number from -10 to 10
    // is reported and replaced by the default.
    void fallBackFromBadVoiceRate();

    ProgramKind m_kind;
    bool m_shown = false;
    bool m_pageChangeFromCode = false;
    bool m_programEnded = false;
    int m_exitStatus = 0;
    bool m_closed = false;
    QLocalServer *m_noticeServer = nullptr;
};

extern TFormmain *Formmain;
