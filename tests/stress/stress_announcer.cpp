// The announcer of the stress run: the real loop on the announcer's window,
// with speech that returns at once and the door bell off, until its stdin
// closes (the desks are done) and a later poll finds nothing left.
//
// stress_announcer <program folder> <day yyyy-MM-dd>
//
// Prints {"event":"ready"} once polling, then a summary line whose "marked"
// lists the row ids in the order the loop spoke and marked them.

#include "StressProbe.h"
#include "StressSession.h"

#include "calling/CallingHandlers.h"
#include "core/DataMod.h"
#include "core/MainWindow.h"
#include "core/ProblemNotice.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QSocketNotifier>
#include <QTimer>
#include <unistd.h>
#include <utility>

namespace {

constexpr int GiveUpAfterMs = 175000;
// The queue is polled back to back while it has rows, and nearly so when it
// is empty: this run is about the database under load, not the 300 ms pace.
constexpr int BusyPollMs = 0;
constexpr int IdlePollMs = 2;

// Watches each poll from a slot connected after the loop's own, so it runs
// once the poll has finished: the row the poll read is still current in
// qyycx, and the speech fake got its sentence when the poll spoke it.
class PollWatcher : public QObject {
public:
    PollWatcher(TFormmain &window, const RecordingSpeech &speech, const ScriptedPrompts &prompts)
        : m_window(window), m_speech(speech), m_prompts(prompts)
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
        QTimer::singleShot(GiveUpAfterMs, this, [this] { finish(true); });
    }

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
            const bool spokeThisRow = spoken == m_spokenBefore + 1 &&
                                      m_speech.spoken().last().text == read->fieldText(QStringLiteral("nr"));
            if (spokeThisRow) {
                m_marked.append(iid);
                m_lastMarkMs = m_clock.elapsed();
            } else {
                m_notSpoken.append(iid);
            }
        }
        m_spokenBefore = spoken;
        if (!foundRow && read->isOpen() && m_stopRequested) {
            finish(false);
            return;
        }
        m_window.tyy->setInterval(foundRow ? BusyPollMs : IdlePollMs);
    }

    void finish(bool gaveUp)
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
        line.insert("prompts", QJsonArray::fromStringList(m_prompts.texts() + problemsShown()));
        line.insert("gaveUp", gaveUp);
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
};

} // namespace

int main(int argc, char **argv)
{
    const bool logging = StressProbe::listenToSqliteLog();
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3 || !logging) {
        StressProbe::report({{"event", "fatal"}, {"text", "usage: stress_announcer folder day"}});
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
        PollWatcher watcher(window, session.speech, session.prompts);
        window.tyy->setInterval(BusyPollMs);
        StressProbe::report({{"event", "ready"}});
        result = QApplication::exec();
    }
    return result;
}
