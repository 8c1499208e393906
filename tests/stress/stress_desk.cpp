// One desk of the stress run: registers its own waiting names through the
// waiting list, then calls the first in line with F2 until it has queued its
// share, while another desk and the announcer work on the same file.
//
// stress_desk <program folder> <desk tag> <calls> <day yyyy-MM-dd>
//
// With 0 calls the desk registers nobody and presses F2 until nobody is
// left waiting in the file: the list filled before it started.
//
// Prints JSON lines on stdout; the last one has "event":"summary".

#include "StressProbe.h"
#include "StressSession.h"

#include "core/DataMod.h"
#include "desk/DeskHandlers.h"
#include "desk/DeskMainWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QThread>

namespace {

const QString EmptyList = QStringLiteral("没有待呼叫的人员，请先登记！");
// Far above a healthy run; a desk stuck on a broken file reports and ends.
constexpr int GiveUpAfterErrors = 50;

bool loginAsAdministrator()
{
    CurrentOperatorCode = QStringLiteral("861");
    CurrentOperatorName = QStringLiteral("管理员");
    CurrentOperatorRights = QStringLiteral("所有|");
    LoggedIn = true;
    return true;
}

double perSecond(int count, qint64 ms) { return ms > 0 ? count * 1000.0 / double(ms) : 0.0; }

class DeskWriter {
public:
    DeskWriter(DeskMainWindow &window, const ScriptedPrompts &prompts, const QString &tag)
        : m_window(window), m_prompts(prompts), m_tag(tag)
    {
    }

    void registerNames(int count)
    {
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < count && !tooManyErrors(); ++i) {
            m_window.Edit50->setText(QStringLiteral("%1%2").arg(m_tag).arg(i, 4, 10, QLatin1Char('0')));
            m_window.BitBtn71->click();
            if (keepErrors(newPrompts()))
                ++m_registered;
        }
        m_registerMs = clock.elapsed();
    }

    // The other desk takes from the same list: an empty list only means it
    // was faster or is still registering, so the list is shown again and F2
    // pressed again until this desk has queued its share.
    void callUntilQueued(int count)
    {
        QElapsedTimer clock;
        clock.start();
        while (m_queued < count && !tooManyErrors()) {
            QElapsedTimer call;
            call.start();
            m_window.N7->trigger();
            const QStringList shown = newPrompts();
            if (shown.isEmpty()) {
                m_callNs.push_back(call.nsecsElapsed());
                ++m_queued;
            } else if (shown == QStringList{EmptyList}) {
                ++m_emptyList;
                QThread::msleep(1);
                m_window.BitBtn74->click();
                keepErrors(newPrompts());
            } else {
                keepErrors(shown);
            }
        }
        m_callMs = clock.elapsed();
    }

    // Presses F2 until the list, shown again, holds nobody.
    void callUntilNobodyWaits()
    {
        QElapsedTimer clock;
        clock.start();
        while (!tooManyErrors()) {
            QElapsedTimer call;
            call.start();
            m_window.N7->trigger();
            const QStringList shown = newPrompts();
            if (shown.isEmpty()) {
                m_callNs.push_back(call.nsecsElapsed());
                ++m_queued;
                continue;
            }
            if (shown != QStringList{EmptyList}) {
                keepErrors(shown);
                continue;
            }
            ++m_emptyList;
            m_window.BitBtn74->click();
            keepErrors(newPrompts());
            if (DemoDM->qwcx->isEmpty())
                break;
        }
        m_callMs = clock.elapsed();
    }

    QJsonObject summary() const
    {
        QJsonObject line = StressProbe::summary();
        line.insert("event", "summary");
        line.insert("desk", m_tag);
        line.insert("registered", m_registered);
        line.insert("queued", m_queued);
        line.insert("emptyList", m_emptyList);
        line.insert("errors", QJsonArray::fromStringList(m_errors));
        line.insert("registerMs", m_registerMs);
        line.insert("callMs", m_callMs);
        line.insert("callsPerSecond", perSecond(m_queued, m_callMs));
        line.insert("callMedianMs", StressProbe::percentileMs(m_callNs, 0.5));
        line.insert("callMaxMs", StressProbe::percentileMs(m_callNs, 1.0));
        return line;
    }

private:
    QStringList newPrompts()
    {
        const QStringList all = m_prompts.texts();
        const QStringList fresh = all.mid(m_seen);
        m_seen = int(all.size());
        return fresh;
    }
    // True when nothing was shown; anything shown is kept as an error.
    bool keepErrors(const QStringList &shown)
    {
        m_errors += shown;
        return shown.isEmpty();
    }
    bool tooManyErrors() const { return m_errors.size() >= GiveUpAfterErrors; }

    DeskMainWindow &m_window;
    const ScriptedPrompts &m_prompts;
    QString m_tag;
    int m_seen = 0;
    int m_registered = 0;
    int m_queued = 0;
    int m_emptyList = 0;
    QStringList m_errors;
    qint64 m_registerMs = 0;
    qint64 m_callMs = 0;
    std::vector<qint64> m_callNs;
};

} // namespace

int main(int argc, char **argv)
{
    const bool logging = StressProbe::listenToSqliteLog();
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 5 || !logging) {
        StressProbe::report({{"event", "fatal"}, {"text", "usage: stress_desk folder tag calls day"}});
        return 2;
    }
    const QString tag = args.at(2);
    const int calls = args.at(3).toInt();
    QJsonObject summary;
    {
        // Each desk keeps its own settings file in the shared folder.
        StressSession session(args.at(1), QStringLiteral("Quendel-") + tag, args.at(4));
        DeskMainWindow window(loginAsAdministrator);
        TDemoDM dataModule;
        installDeskHandlers(window);
        window.FormShow();
        if (window.programEnded() || !StressProbe::timeStatements()) {
            session.reportFatal(QStringLiteral("the desk did not start"));
            return 3;
        }
        StressProbe::report({{"event", "started"}, {"desk", tag}});
        DeskWriter writer(window, session.prompts, tag);
        if (calls > 0) {
            writer.registerNames(calls);
            StressProbe::report({{"event", "registered"}, {"desk", tag}});
            writer.callUntilQueued(calls);
        } else {
            writer.callUntilNobodyWaits();
        }
        // Closing may checkpoint the log into the file: its errors count too.
        dataModule.Disconnect();
        summary = writer.summary();
        // The desk's F2 queues its calls: nothing is spoken at the desk.
        summary.insert("spoken", int(session.speech.spoken().size()));
    }
    StressProbe::report(summary);
    return 0;
}
