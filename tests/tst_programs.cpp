#include "core/AnnouncerInstance.h"
#include "core/Global.h"
#include "core/IniFile.h"
#include "core/MainWindow.h"
#include "platform/Prompts.h"
#include "support/CallingFixture.h"
#include "support/TestDatabase.h"

#include <QCryptographicHash>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>
#include <fcntl.h>
#include <initializer_list>
#include <memory>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Generous: a busy machine may take long to start a program; only a program
// that never gets there fails.
constexpr int StartMs = 60000;

QString programInBuild(const char *name) { return QStringLiteral(KQR_BINARY_DIR "/bin/") + QLatin1String(name); }

// The program copied into the folder, as installed.
bool install(const char *program, const QString &folder)
{
    const QString target = folder + QLatin1String(program);
    QFile::remove(target);
    return QFile::copy(programInBuild(program), target) &&
           QFile::setPermissions(target, QFile::permissions(programInBuild(program)));
}

// Name, size and content of every file in the folder.
QStringList folderState(const QString &folder)
{
    QStringList state;
    const QDir dir(folder);
    for (const QFileInfo &file : dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
        QFile f(file.filePath());
        const QByteArray hash =
            f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1).toHex() : "?";
        state << QStringLiteral("%1 %2 %3").arg(file.fileName()).arg(file.size()).arg(QString::fromLatin1(hash));
    }
    return state;
}

// True once the settings file has been saved with all its keys.
bool holdsEverySetting(const QString &ini)
{
    const IniFile file(ini);
    const QString absent = QStringLiteral("\x01");
    for (const TGlobal::Key &key : TGlobal::keys())
        if (file.readString(QStringLiteral("judge"), QString::fromLatin1(key.name), absent) == absent)
            return false;
    return true;
}

// A program started from its folder on the given platform.
class Program {
public:
    Program(const QString &folder, const char *name, const QProcessEnvironment &env)
    {
        m_process.setWorkingDirectory(folder);
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setProgram(folder + QLatin1String(name));
    }
    ~Program()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    bool start()
    {
        m_process.start();
        return m_process.waitForStarted(StartMs);
    }
    // Waits with the event loop running, so that this process can answer.
    bool ended()
    {
        return QTest::qWaitFor([this] { return m_process.state() == QProcess::NotRunning; }, StartMs);
    }
    bool endedNormally() const
    {
        return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    }
    bool running() const { return m_process.state() == QProcess::Running; }
    void kill()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }

private:
    QProcess m_process;
};

// Records each notice and leaves it open, as an operator away from the
// screen would, until the condition holds.
class NoticeLeftOpen final : public Prompts {
public:
    explicit NoticeLeftOpen(std::function<bool()> closeWhen) : m_closeWhen(std::move(closeWhen)) { setPrompts(this); }
    ~NoticeLeftOpen() override { setPrompts(nullptr); }

    QStringList notices;
    bool conditionHeld = false;

    void message(const QString &caption, const QString &text, Icon) override
    {
        notices << caption + QLatin1Char('|') + text;
        conditionHeld = QTest::qWaitFor(m_closeWhen, StartMs);
    }
    bool question(const QString &, const QString &) override { return false; }
    std::optional<QString> inputText(const QString &, const QString &, const QString &) override { return {}; }
    QString openFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString existingFolder(const QString &, const QString &) override { return {}; }

private:
    std::function<bool()> m_closeWhen;
};

QProcessEnvironment offscreen()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

// The tools a check runs, by name. scripts/setup.sh --tests installs them
// all, so a missing one fails the check instead of passing it unseen.
QString missingTools(std::initializer_list<const char *> tools)
{
    QStringList missing;
    for (const char *tool : tools)
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            missing << QLatin1String(tool);
    return missing.isEmpty() ? QString()
                             : QStringLiteral("not installed (scripts/setup.sh --tests installs them): ") +
                                   missing.join(QStringLiteral(", "));
}

// An X display of its own (Xvfb), for what only a window system shows.
class VirtualDisplay {
public:
    VirtualDisplay()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
            return;
        // Without -noreset the server resets whenever its last client leaves
        // (a finished xwininfo) and drops a program still connecting.
        m_server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                                 QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                                                 QStringLiteral("-noreset")});
        if (!m_server.waitForStarted(StartMs))
            return;
        // Xvfb writes its display number once it accepts clients.
        if (!QTest::qWaitFor([this] { return m_server.canReadLine() || m_server.state() != QProcess::Running; },
                             StartMs))
            return;
        const QByteArray number = m_server.readLine().trimmed();
        if (!number.isEmpty())
            m_display = QStringLiteral(":") + QString::fromLatin1(number);
    }
    ~VirtualDisplay()
    {
        if (m_windowManager.state() != QProcess::NotRunning) {
            m_windowManager.terminate();
            if (!m_windowManager.waitForFinished(5000))
                m_windowManager.kill();
        }
        m_server.terminate();
        if (!m_server.waitForFinished(5000))
            m_server.kill();
    }
    QString display() const { return m_display; }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        return env;
    }

    // Title of every named top-level window of that program (by its window class).
    QStringList windowTitles(const QString &program) const
    {
        static const QRegularExpression line(QStringLiteral("^\\s*0x[0-9a-f]+ \"(.*)\": \\(\"[^\"]*\" \"([^\"]*)\"\\)"));
        QStringList titles;
        for (const QString &text : run(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")})
                                       .split(QLatin1Char('\n'))) {
            const QRegularExpressionMatch match = line.match(text);
            if (match.hasMatch() && match.captured(2) == program)
                titles << match.captured(1);
        }
        return titles;
    }

    // A window manager of its own on the display (openbox), ready once it
    // has claimed the screen; false when none can run.
    bool startWindowManager()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty())
            return false;
        m_windowManager.setProcessEnvironment(environment());
        m_windowManager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_windowManager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        return m_windowManager.waitForStarted(StartMs) &&
               QTest::qWaitFor([this] { return !rootWindows("_NET_SUPPORTING_WM_CHECK").isEmpty() ||
                                               m_windowManager.state() != QProcess::Running; },
                               StartMs) &&
               m_windowManager.state() == QProcess::Running;
    }

    // The windows the window manager lists in a property of the root
    // window (_NET_ACTIVE_WINDOW, _NET_CLIENT_LIST_STACKING from bottom to top).
    QStringList rootWindows(const char *property) const
    {
        const QString said = run(QStringLiteral("xprop"), {QStringLiteral("-root"), QString::fromLatin1(property)});
        static const QRegularExpression id(QStringLiteral("0x[0-9a-f]+"));
        QStringList ids;
        for (const QRegularExpressionMatch &match : id.globalMatch(said.section(QLatin1Char('#'), 1)))
            if (match.captured() != QLatin1String("0x0"))
                ids << match.captured();
        return ids;
    }

    QString title(const QString &window) const
    {
        const QString said = run(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("_NET_WM_NAME")});
        const qsizetype open = said.indexOf(QLatin1Char('"'));
        return open < 0 ? QString() : said.mid(open + 1, said.lastIndexOf(QLatin1Char('"')) - open - 1);
    }

    bool viewable(const QString &window) const
    {
        return run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window}).contains(QLatin1String("IsViewable"));
    }

private:
    QString run(const QString &tool, const QStringList &arguments) const
    {
        QProcess info;
        info.setProcessEnvironment(environment());
        info.start(tool, arguments);
        if (!info.waitForFinished(StartMs))
            return {};
        return QString::fromUtf8(info.readAllStandardOutput());
    }

    QProcess m_server;
    QProcess m_windowManager;
    QString m_display;
};

// A stand-in for a program: it notes its process id in "<name>.pid" and waits
// for the test to tell it its exit status through the pipe "<name>.status".
// firstStep runs before it notes its id.
bool installStandIn(const QString &folder, const QString &name, const QByteArray &firstStep = {})
{
    const QString pipe = folder + name + QStringLiteral(".status");
    if (mkfifo(QFile::encodeName(pipe).constData(), 0600) != 0)
        return false;
    QFile script(folder + name);
    if (!script.open(QIODevice::WriteOnly))
        return false;
    script.write("#!/bin/sh\n" + firstStep + "\necho $$ > \"$0.pid\"\nread status < \"$0.status\"\nexit $status\n");
    script.close();
    return script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
}

// True while the stand-in runs (a process that ended and was not reaped yet counts as ended).
bool standInRuns(const QString &folder, const QString &name)
{
    QFile pidFile(folder + name + QStringLiteral(".pid"));
    if (!pidFile.open(QIODevice::ReadOnly))
        return false;
    const QByteArray pid = pidFile.readAll().trimmed();
    QFile stat(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(pid)));
    if (pid.isEmpty() || !stat.open(QIODevice::ReadOnly))
        return false;
    // "pid (name) state ...": a zombie has ended.
    const QByteArray line = stat.readAll();
    const qsizetype afterName = line.lastIndexOf(')');
    return afterName > 0 && line.mid(afterName + 2, 1) != "Z";
}

// Ends the stand-in with that status once it reads its pipe.
bool endStandIn(const QString &folder, const QString &name, int status)
{
    const QByteArray pipe = QFile::encodeName(folder + name + QStringLiteral(".status"));
    int fd = -1;
    // Opening fails while nobody reads the pipe yet.
    if (!QTest::qWaitFor([&] { return (fd = ::open(pipe.constData(), O_WRONLY | O_NONBLOCK)) >= 0; }, StartMs))
        return false;
    const QByteArray line = QByteArray::number(status) + '\n';
    const bool written = ::write(fd, line.constData(), size_t(line.size())) == line.size();
    ::close(fd);
    return written;
}

// scripts/start.sh run on a folder of stand-ins.
struct StartScriptRun {
    explicit StartScriptRun(const QByteArray &announcerFirstStep = {})
    {
        script.setProcessChannelMode(QProcess::MergedChannels);
        if (installStandIn(folder, "Vocamo", announcerFirstStep) && installStandIn(folder, "Quendel"))
            script.start(QStringLiteral("bash"), {QStringLiteral(KQR_SOURCE_DIR "/scripts/start.sh"), folder});
    }
    ~StartScriptRun()
    {
        // Terminated, the script ends its stand-ins too.
        if (script.state() != QProcess::NotRunning) {
            script.terminate();
            if (!script.waitForFinished(StartMs))
                script.kill();
        }
    }
    // True once the script runs and has started both stand-ins.
    bool bothRunning()
    {
        return script.waitForStarted(StartMs) &&
               QTest::qWaitFor([this] { return standInRuns(folder, "Quendel") && standInRuns(folder, "Vocamo"); },
                               StartMs);
    }

    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    QProcess script;
};

// Which window is where on a display with a window manager.
struct Desktop {
    const VirtualDisplay &x;

    // The first window with that title, from bottom to top, or empty.
    QString window(const QString &title) const
    {
        for (const QString &id : x.rootWindows("_NET_CLIENT_LIST_STACKING"))
            if (x.title(id) == title)
                return id;
        return {};
    }
    bool shows(const QString &title) const
    {
        const QString id = window(title);
        return !id.isEmpty() && x.viewable(id);
    }
    // True while the window with that title is the active one and above
    // every other; describe() says what is there instead.
    bool inFront(const QString &title) const
    {
        const QStringList active = x.rootWindows("_NET_ACTIVE_WINDOW");
        const QStringList stacking = x.rootWindows("_NET_CLIENT_LIST_STACKING");
        return active.size() == 1 && !stacking.isEmpty() && stacking.last() == active.first() &&
               x.title(active.first()) == title;
    }
    QString describe() const
    {
        QStringList titles;
        for (const QString &id : x.rootWindows("_NET_CLIENT_LIST_STACKING"))
            titles << x.title(id);
        const QStringList active = x.rootWindows("_NET_ACTIVE_WINDOW");
        return QStringLiteral("bottom to top: %1; active: %2")
            .arg(titles.join(QStringLiteral(" | ")), active.isEmpty() ? QStringLiteral("none") : x.title(active.first()));
    }
};

} // namespace

// The two programs as they are started from a program folder.
class TestPrograms : public QObject {
    Q_OBJECT
private slots:
    // A second announcer on the folder hands "0x1401" to the running one,
    // which shows its notice and comes back from the task bar; the second
    // ends at once, also while nobody closes the notice, writing no file.
    void secondAnnouncerTellsTheRunningOneAndEnds()
    {
        CallingFixture running(ProgramKind::Announcer);
        AnnouncerInstance instance;
        QVERIFY(instance.claimFolder());
        const QString folder = running.data.folder();
        QVERIFY(install("Vocamo", folder));
        TFormmain &w = running.window();
        w.showMinimized();
        QVERIFY(w.isMinimized());
        const QStringList before = folderState(folder);

        Program second(folder, "Vocamo", offscreen());
        NoticeLeftOpen notice([&second] { return !second.running(); });
        QVERIFY(second.start());
        QVERIFY(second.ended());
        QVERIFY(second.endedNormally());

        QTRY_COMPARE_WITH_TIMEOUT(notice.notices, QStringList{"信息|程序\" nuvarapp_kqrvox \"已经运行了。"}, StartMs);
        QVERIFY(notice.conditionHeld);
        QTRY_VERIFY_WITH_TIMEOUT(!w.isMinimized(), StartMs);
        QCOMPARE(folderState(folder), before);
    }

    // An announcer that was killed leaves its lock and its server's socket
    // behind; the next one starts all the same, and a third one ends.
    void killedAnnouncerLeavesNothingInTheWay()
    {
        TestDataModule data;
        const QString folder = data.folder();
        QVERIFY(install("Vocamo", folder));
        const QString ini = folder + "Vocamo.ini";

        auto first = std::make_unique<Program>(folder, "Vocamo", offscreen());
        QVERIFY(first->start());
        // The show step writes the settings file once the announcer runs.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(ini), StartMs);
        first->kill();
        QVERIFY(QFile::remove(ini));

        Program next(folder, "Vocamo", offscreen());
        QVERIFY(next.start());
        // The show step's save is the last write of the start.
        QTRY_VERIFY_WITH_TIMEOUT(holdsEverySetting(ini), StartMs);
        QVERIFY(next.running());

        const QStringList before = folderState(folder);
        Program third(folder, "Vocamo", offscreen());
        QVERIFY(third.start());
        QVERIFY(third.ended());
        QVERIFY(third.endedNormally());
        QVERIFY(next.running());
        QCOMPARE(folderState(folder), before);
    }

    // scripts/start.sh starts both programs, waits for both, and ends with
    // the first failing status, or 0 when both ended normally.
    void startScriptWaitsForBothPrograms_data()
    {
        QTest::addColumn<int>("desk");
        QTest::addColumn<int>("announcer");
        QTest::addColumn<int>("status");
        QTest::newRow("both end normally (also the desk left at its login)") << 0 << 0 << 0;
        QTest::newRow("desk fails") << 1 << 0 << 1;
        QTest::newRow("announcer fails after the desk ended") << 0 << 3 << 3;
        QTest::newRow("both fail: the desk's status") << 2 << 3 << 2;
    }
    void startScriptWaitsForBothPrograms()
    {
        QFETCH(int, desk);
        QFETCH(int, announcer);
        QFETCH(int, status);
        StartScriptRun run;
        QVERIFY(run.bothRunning());

        QVERIFY(endStandIn(run.folder, "Quendel", desk));
        // The desk has ended; the script goes on waiting for the announcer,
        // whose status it can only know once it has waited for it.
        QByteArray said;
        QTRY_VERIFY_WITH_TIMEOUT((said += run.script.readAll()).contains("keeps speaking"), StartMs);
        QVERIFY(standInRuns(run.folder, "Vocamo"));
        QVERIFY(endStandIn(run.folder, "Vocamo", announcer));
        QVERIFY(run.script.waitForFinished(StartMs));
        QCOMPARE(run.script.exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.script.exitCode(), status);
    }

    // Ctrl+C, a closed terminal or a kill ends the script and every program
    // it started.
    void stoppedStartScriptEndsBothPrograms_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("terminated") << int(SIGTERM);
        QTest::newRow("Ctrl+C") << int(SIGINT);
        QTest::newRow("terminal closed") << int(SIGHUP);
    }
    void stoppedStartScriptEndsBothPrograms()
    {
        QFETCH(int, signal);
        StartScriptRun run;
        QVERIFY(run.bothRunning());
        QCOMPARE(::kill(pid_t(run.script.processId()), signal), 0);
        QVERIFY(run.script.waitForFinished(StartMs));
        QCOMPARE(run.script.exitCode(), 130);
        QVERIFY(!standInRuns(run.folder, "Quendel"));
        QVERIFY(!standInRuns(run.folder, "Vocamo"));
    }

    // A logout while the script is still starting the programs: the
    // announcer is up, the desk maybe not yet; whatever started is ended.
    void startScriptStoppedWhileStartingEndsWhatItStarted()
    {
        StartScriptRun run("kill -TERM $PPID");
        QVERIFY(run.script.waitForFinished(StartMs));
        QCOMPARE(run.script.exitCode(), 130);
        QTRY_VERIFY_WITH_TIMEOUT(!standInRuns(run.folder, "Vocamo"), StartMs);
        QVERIFY(!standInRuns(run.folder, "Quendel"));
    }

    // Both programs started together, in whatever order they come up: the
    // desk's login is the active window, on top, and the announcer shows
    // beside it.
    void deskLoginIsInFrontWhateverStartsFirst_data()
    {
        QTest::addColumn<QString>("order");
        QTest::newRow("scripts/start.sh") << "start.sh";
        QTest::newRow("the announcer after the login is up") << "desk first";
        QTest::newRow("the desk after the announcer is up") << "announcer first";
    }
    void deskLoginIsInFrontWhateverStartsFirst()
    {
        QFETCH(QString, order);
        const QString missing = missingTools({"Xvfb", "xprop", "xwininfo", "openbox"});
        QVERIFY2(missing.isEmpty(), qPrintable(missing));
        VirtualDisplay x;
        QVERIFY2(!x.display().isEmpty(), "no virtual X display: Xvfb did not start");
        QVERIFY(x.startWindowManager());
        const Desktop desktop{x};
        const QString announcerTitle = QStringLiteral("语音播报软件,请不要关闭此软件！");
        const QString loginTitle = QStringLiteral("用户登陆");

        TestDataModule data(QStringLiteral("Quendel"));
        QVERIFY(install("Vocamo", data.folder()) && install("Quendel", data.folder()));
        Program announcer(data.folder(), "Vocamo", x.environment());
        Program desk(data.folder(), "Quendel", x.environment());
        QProcess script;
        script.setProcessEnvironment(x.environment());
        script.setProcessChannelMode(QProcess::ForwardedChannels);
        auto startedAndShown = [&](Program &program, const QString &title) {
            return program.start() && QTest::qWaitFor([&] { return desktop.shows(title); }, StartMs);
        };
        if (order == "start.sh") {
            script.start(QStringLiteral("bash"), {QStringLiteral(KQR_SOURCE_DIR "/scripts/start.sh"), data.folder()});
            QVERIFY(script.waitForStarted(StartMs));
        } else if (order == "desk first") {
            QVERIFY2(startedAndShown(desk, loginTitle), qPrintable(desktop.describe()));
            QVERIFY2(startedAndShown(announcer, announcerTitle), qPrintable(desktop.describe()));
        } else {
            QVERIFY2(startedAndShown(announcer, announcerTitle), qPrintable(desktop.describe()));
            QVERIFY2(startedAndShown(desk, loginTitle), qPrintable(desktop.describe()));
        }
        // The window manager lists a window once it has placed it and
        // decided whether to activate it.
        QTRY_VERIFY2_WITH_TIMEOUT(desktop.shows(announcerTitle) && desktop.shows(loginTitle) &&
                                      desktop.inFront(loginTitle),
                                  qPrintable(desktop.describe()), StartMs);

        if (script.state() != QProcess::NotRunning) {
            script.terminate();
            QVERIFY(script.waitForFinished(StartMs));
        }
    }

    // What the desktop shows as each program's title is the caption alone,
    // with no application name added.
    void windowTitlesAreExact_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("mainTitle");
        QTest::newRow("announcer") << "Vocamo" << "语音播报软件,请不要关闭此软件！";
        QTest::newRow("desk, with its login") << "Quendel" << "排队叫号取药系统";
    }
    void windowTitlesAreExact()
    {
        QFETCH(QString, program);
        QFETCH(QString, mainTitle);
        const QString missing = missingTools({"Xvfb", "xwininfo"});
        QVERIFY2(missing.isEmpty(), qPrintable(missing));
        VirtualDisplay x;
        QVERIFY2(!x.display().isEmpty(), "no virtual X display: Xvfb did not start");
        TestDataModule data(program);
        QVERIFY(install(qPrintable(program), data.folder()));
        Program started(data.folder(), qPrintable(program), x.environment());
        QVERIFY(started.start());
        QStringList titles;
        const bool shown = QTest::qWaitFor(
            [&] {
                titles = x.windowTitles(program);
                return titles.contains(mainTitle) || !started.running();
            },
            StartMs);
        QVERIFY2(shown && titles.contains(mainTitle), qPrintable(titles.join('|')));
        if (program == "Quendel")
            QTRY_VERIFY2_WITH_TIMEOUT((titles = x.windowTitles(program)).contains(QStringLiteral("用户登陆")),
                                      qPrintable(titles.join('|')), StartMs);
        for (const QString &title : std::as_const(titles))
            QVERIFY2(!title.contains(QStringLiteral(" — ")), qPrintable(title));
    }
};

QTEST_MAIN(TestPrograms)
#include "tst_programs.moc"
