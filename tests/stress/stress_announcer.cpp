// The announcer of the stress run: the real loop on the announcer's window,
// with speech that returns at once and the door bell off, until its stdin
// closes (the desks are done) and a later poll finds nothing left.
//
// stress_announcer <program folder> <day yyyy-MM-dd> [call]
//
// Prints {"event":"ready"} once polling, then a summary line whose "marked"
// lists the row ids in the order the loop spoke and marked them, and
// "heard" every sentence spoken to its end.
//
// With "call" the announcer also presses its own F2 until nobody waits.
// Each of these speeches lasts until another program has logged a call (or
// nobody waits), so the desks call while it speaks, and some of them fail,
// which must put their person back: the second one, which prints
// {"event":"failingSpeech"} and lasts until another program has called (the
// cue to start the desks), and every seventh. The summary adds "ownCalled",
// the sentences its F2 spoke, "ownFailed", and "speechInTransaction", the
// speeches during which the announcer held a transaction.

#include "StressProbe.h"
#include "StressSession.h"

#include "calling/CallingHandlers.h"
#include "calling/PendingGiveBacks.h"
#include "core/DataMod.h"
#include "core/MainWindow.h"
#include "core/ProblemNotice.h"
#include "platform/Errors.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QSocketNotifier>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>
#include <functional>
#include <memory>
#include <unistd.h>
#include <utility>

namespace {

// The queue is polled back to back while it has rows, and nearly so when it
// is empty: this run is about the database under load, not the 300 ms pace.
constexpr int BusyPollMs = 0;
constexpr int IdlePollMs = 2;
const QString EmptyList = QStringLiteral("没有待呼叫的人员，请先登记！");
const QString FailedOnPurpose = QStringLiteral("speech failed on purpose");
constexpr int FailEvery = 7;
constexpr int FirstFailure = 2;
// An own speech waits this long at most for another program's call; the
// first failing one waits for the desks to start, which on a busy machine
// takes long, and ends sooner only in a broken run.
constexpr int SpeechLastsAtMostMs = 2000;
constexpr int FirstFailureWaitsAtMostMs = 300000;

// Watches each poll from a slot connected after the loop's own, so it runs
// once the poll has finished: the row the poll read is still current in
// qyycx, and the speech fake got its sentence when the poll spoke it.
class PollWatcher : public QObject {
public:
    // heard: every sentence spoken to its end, by the loop or by the own F2.
    PollWatcher(TFormmain &window, const RecordingSpeech &speech, const ScriptedPrompts &prompts,
                const QStringList &heard)
        : m_window(window), m_speech(speech), m_prompts(prompts), m_heard(heard)
    {
        m_clock.start();
        connect(window.tyy, &QTimer::timeout, this, [this] { afterPoll(); });
        auto *input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
        connect(input, &QSocketNotifier::activated, this, [this, input] {
            char buffer[256];
            if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
                input->setEnabled(false);
                m_stopRequested = true;
            }
        });
    }

    // The run ends only once this also holds.
    void waitAlsoFor(std::function<bool()> done) { m_alsoDone = std::move(done); }
    // Added to the summary line.
    void reportAlso(std::function<void(QJsonObject &)> add) { m_reportAlso = std::move(add); }

private:
    void afterPoll()
    {
        const Query *read = DemoDM->qyycx;
        const qsizetype spoken = m_speech.spoken().size();
        const bool foundRow = read->isOpen() && !read->isEmpty();
        if (!read->isOpen()) {
            ++m_failedPolls; // the loop drops a failed read without a word
        } else if (foundRow) {
            const int iid = read->field(QStringLiteral("iid")).toInt();
            // The announcer's own F2 may have spoken since the last poll.
            const bool spokeThisRow = spoken > m_spokenBefore &&
                                      m_speech.spoken().last().text == read->fieldText(QStringLiteral("nr"));
            if (spokeThisRow) {
                m_marked.append(iid);
                m_lastMarkMs = m_clock.elapsed();
            } else {
                m_notSpoken.append(iid);
            }
        }
        m_spokenBefore = spoken;
        if (!foundRow && read->isOpen() && m_stopRequested && (!m_alsoDone || m_alsoDone())) {
            finish();
            return;
        }
        m_window.tyy->setInterval(foundRow ? BusyPollMs : IdlePollMs);
    }

    void finish()
    {
        if (std::exchange(m_finished, true))
            return;
        m_window.tyy->stop();
        DemoDM->Disconnect();
        QJsonObject line = StressProbe::summary();
        line.insert("event", "summary");
        line.insert("marked", m_marked);
        line.insert("notSpoken", m_notSpoken);
        line.insert("failedPolls", m_failedPolls);
        QStringList unexpected = m_prompts.texts();
        unexpected.removeAll(EmptyList);
        unexpected.removeAll(FailedOnPurpose);
        line.insert("prompts", QJsonArray::fromStringList(unexpected + problemsShown()));
        line.insert("heard", QJsonArray::fromStringList(m_heard));
        if (m_reportAlso)
            m_reportAlso(line);
        line.insert("runMs", m_clock.elapsed());
        line.insert("lastMarkMs", m_lastMarkMs);
        StressProbe::report(line);
        QCoreApplication::quit();
    }

    // What the loop reports without a box (failed reads and marks).
    QStringList problemsShown() const
    {
        const QString shown = m_window.problems->text();
        return shown.isEmpty() ? QStringList() : shown.split(QLatin1Char('\n'));
    }

    TFormmain &m_window;
    const RecordingSpeech &m_speech;
    const ScriptedPrompts &m_prompts;
    QElapsedTimer m_clock;
    qsizetype m_spokenBefore = 0;
    bool m_stopRequested = false;
    bool m_finished = false;
    QJsonArray m_marked;
    QJsonArray m_notSpoken;
    int m_failedPolls = 0;
    qint64 m_lastMarkMs = 0;
    const QStringList &m_heard;
    std::function<bool()> m_alsoDone;
    std::function<void(QJsonObject &)> m_reportAlso;
};

// The announcer's own F2, pressed again and again while the loop polls.
class OwnCaller : public QObject {
public:
    OwnCaller(TFormmain &window, RecordingSpeech &speech, const ScriptedPrompts &prompts, QStringList &heard)
        : m_window(window), m_prompts(prompts), m_heard(heard)
    {
        m_watch = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("watch"));
        m_watch.setDatabaseName(TDemoDM::databasePath());
        m_watch.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=10000"));
        m_watch.open();
        speech.setDuringSpeech([this](const QString &text) { duringSpeech(text); });
        auto *press = new QTimer(this);
        connect(press, &QTimer::timeout, this, [this, press] {
            if (!callOnce())
                press->stop();
        });
        press->start(0);
    }

    ~OwnCaller() override
    {
        m_watch.close();
        m_watch = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("watch"));
    }

    bool done() const { return m_done; }

    void report(QJsonObject &line) const
    {
        line.insert("ownCalled", QJsonArray::fromStringList(m_ownCalled));
        line.insert("ownFailed", m_ownFailed);
        line.insert("speechInTransaction", m_speechInTransaction);
        const int failuresShown = int(m_prompts.texts().count(FailedOnPurpose));
        line.insert("failuresShown", failuresShown);
    }

private:
    // False once nobody is left waiting, and nobody waits to be given back.
    bool callOnce()
    {
        const qsizetype before = m_prompts.texts().size();
        m_inOwnCall = true;
        m_window.N7->trigger();
        m_inOwnCall = false;
        if (!m_prompts.texts().mid(before).contains(EmptyList))
            return true;
        m_window.BitBtn74->click();
        m_done = DemoDM->qwcx->isEmpty() && m_window.findChild<PendingGiveBacks *>()->isEmpty();
        return !m_done;
    }

    void duringSpeech(const QString &text)
    {
        if (transactionOpen())
            ++m_speechInTransaction;
        if (m_inOwnCall) {
            ++m_ownAttempts;
            if (m_ownAttempts == FirstFailure) {
                StressProbe::report({{"event", "failingSpeech"}});
                lastUntilAnotherCall(FirstFailureWaitsAtMostMs);
            }
            if (m_ownAttempts == FirstFailure || m_ownAttempts % FailEvery == 0) {
                ++m_ownFailed;
                throw AppError(FailedOnPurpose);
            }
            lastUntilAnotherCall(SpeechLastsAtMostMs);
            m_ownCalled << text;
        }
        m_heard << text;
    }

    int count(const QString &sql)
    {
        QSqlQuery q(m_watch);
        return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
    }

    void lastUntilAnotherCall(int atMostMs)
    {
        const int logged = count(QStringLiteral("select count(*) from x_pdhmb"));
        const QDeadlineTimer deadline(atMostMs);
        while (!deadline.hasExpired() && count(QStringLiteral("select count(*) from x_pdhmb")) == logged &&
               count(QStringLiteral("select count(*) from x_waitb")) > 0)
            QThread::usleep(200);
    }

    TFormmain &m_window;
    const ScriptedPrompts &m_prompts;
    QStringList &m_heard;
    QSqlDatabase m_watch;
    bool m_inOwnCall = false;
    bool m_done = false;
    int m_ownAttempts = 0;
    int m_ownFailed = 0;
    int m_speechInTransaction = 0;
    QStringList m_ownCalled;
};

} // namespace

int main(int argc, char **argv)
{
    const bool logging = StressProbe::listenToSqliteLog();
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const bool ownCalls = args.size() == 4 && args.at(3) == QLatin1String("call");
    if ((args.size() != 3 && !ownCalls) || !logging) {
        StressProbe::report({{"event", "fatal"}, {"text", "usage: stress_announcer folder day [call]"}});
        return 2;
    }
    int result = 0;
    {
        StressSession session(args.at(1), QStringLiteral("Vocamo"), args.at(2));
        TFormmain window(ProgramKind::Announcer);
        TDemoDM dataModule;
        installAnnouncerHandlers(window);
        window.FormShow();
        if (window.programEnded() || !window.tyy->isActive() || !StressProbe::timeStatements()) {
            session.reportFatal(QStringLiteral("the announcer did not start"));
            return 3;
        }
        QStringList heard;
        session.speech.setDuringSpeech([&heard](const QString &text) { heard << text; });
        PollWatcher watcher(window, session.speech, session.prompts, heard);
        std::unique_ptr<OwnCaller> caller;
        if (ownCalls) {
            caller = std::make_unique<OwnCaller>(window, session.speech, session.prompts, heard);
            watcher.waitAlsoFor([&caller] { return caller->done(); });
            watcher.reportAlso([&caller](QJsonObject &line) { caller->report(line); });
        }
        window.tyy->setInterval(BusyPollMs);
        StressProbe::report({{"event", "ready"}});
        result = QApplication::exec();
    }
    return result;
}
