// One slip entry of the stress run: enters slips of 3 to 30 lines through
// the entry's inputs and stores each with F7, while another program enters
// and stores its own slips on the same file.
//
// stress_slips <program folder> <tag> <slips> <day> [hold]
//
// Every line's goods name is the tag, the slip's index (four digits), "-"
// and the line's index (two digits), so the test finds each slip's lines.
// With "hold" the first slip's lines are entered, {"event":"holding"} is
// printed, and the slip is stored only after a line arrives on stdin.
// The last line printed has "event":"summary"; its "saved" lists, per slip
// index, the number of lines of a slip stored without a message, or 0.

#include "StressProbe.h"
#include "StressSession.h"

#include "core/DataMod.h"
#include "core/Global.h"
#include "desk/DeskHandlers.h"
#include "desk/DeskMainWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QRandomGenerator>
#include <iostream>
#include <string>

namespace {

bool loginAsAdministrator()
{
    CurrentOperatorCode = QStringLiteral("861");
    CurrentOperatorName = QStringLiteral("管理员");
    CurrentOperatorRights = QStringLiteral("所有|");
    LoggedIn = true;
    return true;
}

class SlipWriter {
public:
    SlipWriter(DeskMainWindow &window, const ScriptedPrompts &prompts, const QString &tag)
        : m_window(window), m_prompts(prompts), m_tag(tag), m_random(quint32(qHash(tag)))
    {
    }

    // Enters the lines of slip index; false when a message was shown.
    bool enterLines(int index)
    {
        const int lines = 3 + int(m_random.bounded(28));
        m_lines = lines;
        for (int line = 1; line <= lines; ++line) {
            m_window.Edit7->setText(QStringLiteral("%1%2-%3")
                                        .arg(m_tag)
                                        .arg(index, 4, 10, QLatin1Char('0'))
                                        .arg(line, 2, 10, QLatin1Char('0')));
            m_window.Edit8->setText(QString::number(1 + (index * 31 + line * 7) % 50));
            m_window.Edit9->setText(QString::number(1 + line % 5));
            m_window.BitBtn5->click();
        }
        return keepErrors();
    }

    // Stores the slip entered with F7 and records its line count; a slip
    // whose lines met a message counts as not saved.
    void store(bool entered)
    {
        if (entered)
            m_window.N4->trigger();
        m_saved.append(entered && keepErrors() ? m_lines : 0);
        m_storedSlips += m_saved.last().toInt() > 0 ? 1 : 0;
    }

    void run(int first, int count)
    {
        QElapsedTimer clock;
        clock.start();
        for (int index = first; index < count && m_errors.size() < 20; ++index)
            store(enterLines(index));
        m_runMs += clock.elapsed();
    }

    QJsonObject summary() const
    {
        QJsonObject line = StressProbe::summary();
        line.insert("event", "summary");
        line.insert("tag", m_tag);
        line.insert("saved", m_saved);
        line.insert("errors", QJsonArray::fromStringList(m_errors));
        line.insert("runMs", m_runMs);
        line.insert("savesPerSecond", m_runMs > 0 ? m_storedSlips * 1000.0 / double(m_runMs) : 0.0);
        return line;
    }

private:
    // True when nothing new was shown; anything shown is kept as an error.
    bool keepErrors()
    {
        const QStringList all = m_prompts.texts();
        const QStringList fresh = all.mid(m_seen);
        m_seen = int(all.size());
        m_errors += fresh;
        return fresh.isEmpty();
    }

    DeskMainWindow &m_window;
    const ScriptedPrompts &m_prompts;
    QString m_tag;
    QRandomGenerator m_random;
    int m_lines = 0;
    int m_seen = 0;
    int m_storedSlips = 0;
    qint64 m_runMs = 0;
    QJsonArray m_saved;
    QStringList m_errors;
};

} // namespace

int main(int argc, char **argv)
{
    const bool logging = StressProbe::listenToSqliteLog();
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const bool hold = args.size() == 6 && args.at(5) == QLatin1String("hold");
    if ((args.size() != 5 && !hold) || !logging) {
        StressProbe::report({{"event", "fatal"}, {"text", "usage: stress_slips folder tag slips day [hold]"}});
        return 2;
    }
    const QString tag = args.at(2);
    const int slips = args.at(3).toInt();
    QJsonObject summary;
    {
        StressSession session(args.at(1), QStringLiteral("Quendel-") + tag, args.at(4));
        GlobalSettings->PrintOnSaveOnly = QStringLiteral("否");
        DeskMainWindow window(loginAsAdministrator);
        TDemoDM dataModule;
        installDeskHandlers(window);
        window.FormShow();
        if (window.programEnded() || !StressProbe::timeStatements()) {
            session.reportFatal(QStringLiteral("the slip entry did not start"));
            return 3;
        }
        StressProbe::report({{"event", "started"}, {"tag", tag}});
        SlipWriter writer(window, session.prompts, tag);
        int first = 0;
        if (hold && slips > 0) {
            const bool entered = writer.enterLines(0);
            StressProbe::report({{"event", "holding"}, {"tag", tag}});
            std::string go;
            std::getline(std::cin, go);
            writer.store(entered);
            first = 1;
        }
        writer.run(first, slips);
        dataModule.Disconnect();
        summary = writer.summary();
    }
    StressProbe::report(summary);
    return 0;
}
