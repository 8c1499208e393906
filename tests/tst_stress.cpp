#include "support/TestDatabase.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

namespace {

constexpr int CallsPerDesk = 2000;
// Deadlines for a hung helper only: on a machine busy with other work the
// run takes minutes, and only its counts are judged, never its speed.
constexpr int WriterTimeoutMs = 600000;
constexpr int AnnouncerDrainMs = 120000;
constexpr int ReadyTimeoutMs = 120000;

// One helper process and the JSON lines it printed.
class Helper {
public:
    explicit Helper(const QString &name)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setProgram(QStringLiteral(KQR_BINARY_DIR "/tests/") + name);
    }
    ~Helper()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    void start(const QStringList &arguments)
    {
        m_process.setArguments(arguments);
        m_process.start();
    }
    // Waits for a line with that event; false when the process ends first.
    bool waitFor(const QString &event, int ms)
    {
        QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired()) {
            readLines();
            for (const QJsonObject &line : std::as_const(m_lines))
                if (line.value("event").toString() == event)
                    return true;
            if (!m_process.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime()))))
                break;
        }
        readLines();
        return false;
    }
    bool finish(int ms)
    {
        const bool ended = m_process.waitForFinished(ms);
        readLines();
        return ended && m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    }
    void endInput() { m_process.closeWriteChannel(); }

    QJsonObject summary() const
    {
        for (const QJsonObject &line : m_lines)
            if (line.value("event").toString() == QLatin1String("summary"))
                return line;
        return {};
    }
    QString transcript() const
    {
        QStringList all;
        for (const QJsonObject &line : m_lines)
            all << QString::fromUtf8(QJsonDocument(line).toJson(QJsonDocument::Compact)).left(400);
        return all.join('\n');
    }

private:
    void readLines()
    {
        m_pending += m_process.readAllStandardOutput();
        qsizetype end;
        while ((end = m_pending.indexOf('\n')) >= 0) {
            const QJsonObject line = QJsonDocument::fromJson(m_pending.left(end)).object();
            if (!line.isEmpty())
                m_lines << line;
            m_pending.remove(0, end + 1);
        }
    }

    QProcess m_process;
    QByteArray m_pending;
    QList<QJsonObject> m_lines;
};

// Everything one process saw go wrong: SQLite errors (dropped ones too) and
// message boxes other than the expected empty-list notice.
QStringList failuresOf(const QString &who, const QJsonObject &summary)
{
    QStringList failures;
    for (const QJsonValue &error : summary.value("sqliteErrors").toArray())
        failures << QStringLiteral("%1: SQLite %2: %3")
                        .arg(who)
                        .arg(error.toObject().value("code").toInt())
                        .arg(error.toObject().value("text").toString());
    for (const char *shown : {"errors", "prompts"})
        for (const QJsonValue &text : summary.value(shown).toArray())
            failures << QStringLiteral("%1: message box: %2").arg(who, text.toString());
    if (const int failedPolls = summary.value("failedPolls").toInt())
        failures << QStringLiteral("%1: %2 polls could not read the queue").arg(who).arg(failedPolls);
    if (summary.value("gaveUp").toBool())
        failures << who + QStringLiteral(": gave up before finishing");
    return failures;
}

QString deskFiguresOf(const QString &who, const QJsonObject &summary)
{
    return QStringLiteral("%1 registered %2 in %3 s, then %4 calls at %5 calls/s (call median %6 ms, max %7 ms, "
                          "%8 empty-list retries)")
        .arg(who)
        .arg(summary.value("registered").toInt())
        .arg(summary.value("registerMs").toDouble() / 1000.0, 0, 'f', 1)
        .arg(summary.value("queued").toInt())
        .arg(summary.value("callsPerSecond").toDouble(), 0, 'f', 0)
        .arg(summary.value("callMedianMs").toDouble(), 0, 'f', 2)
        .arg(summary.value("callMaxMs").toDouble(), 0, 'f', 1)
        .arg(summary.value("emptyList").toInt());
}

QString figuresOf(const QJsonObject &summary)
{
    return QStringLiteral("statements %1, median %2 ms, p99 %3 ms, max %4 ms")
        .arg(summary.value("statements").toInt())
        .arg(summary.value("statementMedianMs").toDouble(), 0, 'f', 3)
        .arg(summary.value("statementP99Ms").toDouble(), 0, 'f', 2)
        .arg(summary.value("statementMaxMs").toDouble(), 0, 'f', 1);
}

} // namespace

// Two desks and the announcer, each its own process, on one database file:
// every call the desks queue is logged once, spoken once and marked once,
// in queue order, and no statement anywhere fails on a lock.
class TestStress : public QObject {
    Q_OBJECT
private slots:
    void twoDesksAndTheAnnouncerShareOneFile()
    {
        TestDataModule data(QStringLiteral("Quendel"));
        const QString day = QDate::currentDate().toString(Qt::ISODate);
        QElapsedTimer wall;
        wall.start();

        Helper announcer("stress_announcer");
        announcer.start({data.folder(), day});
        QVERIFY2(announcer.waitFor("ready", ReadyTimeoutMs), qPrintable(announcer.transcript()));

        Helper deskA("stress_desk"), deskB("stress_desk");
        deskA.start({data.folder(), "A", QString::number(CallsPerDesk), day});
        deskB.start({data.folder(), "B", QString::number(CallsPerDesk), day});
        const bool aEnded = deskA.finish(WriterTimeoutMs);
        const bool bEnded = deskB.finish(WriterTimeoutMs);
        announcer.endInput();
        const bool announcerEnded = announcer.finish(AnnouncerDrainMs);
        const qint64 wallMs = wall.elapsed();
        QVERIFY2(aEnded, qPrintable(deskA.transcript()));
        QVERIFY2(bEnded, qPrintable(deskB.transcript()));
        QVERIFY2(announcerEnded, qPrintable(announcer.transcript().left(2000)));

        const QJsonObject a = deskA.summary(), b = deskB.summary(), loop = announcer.summary();
        const QStringList failures = failuresOf("desk A", a) + failuresOf("desk B", b) +
                                     failuresOf("announcer", loop);
        const int lockErrors = a.value("lockErrors").toInt() + b.value("lockErrors").toInt() +
                               loop.value("lockErrors").toInt();

        const int queued = a.value("queued").toInt() + b.value("queued").toInt();
        const int rows = data.scalar("select count(*) from x_yyb").toInt();
        const int logged = data.scalar("select count(*) from x_pdhmb").toInt();
        const int distinctCalled = data.scalar("select count(distinct pdhm) from x_pdhmb").toInt();
        const int stillWaiting = data.scalar("select count(*) from x_waitb").toInt();
        // Both desks read the list, then one removes the first person while
        // the other still shows them: that person is called twice. Nothing in
        // the desks' design claims a person, so this is counted, not failed.
        const int sameFirstPerson = logged - distinctCalled;

        const QJsonArray markedList = loop.value("marked").toArray();
        qInfo("wall %.1f s; %s; %s", wallMs / 1000.0, qPrintable(deskFiguresOf("desk A", a)),
              qPrintable(deskFiguresOf("desk B", b)));
        const double loopSeconds = loop.value("lastMarkMs").toDouble() / 1000.0;
        qInfo("announcer %lld rows marked, %.0f rows/s over %.1f s; lock errors %d; same first person called by "
              "both desks %d",
              qlonglong(markedList.size()), loopSeconds > 0 ? markedList.size() / loopSeconds : 0.0, loopSeconds,
              lockErrors, sameFirstPerson);
        qInfo("statement times: desk A %s; desk B %s; announcer %s", qPrintable(figuresOf(a)),
              qPrintable(figuresOf(b)), qPrintable(figuresOf(loop)));

        QVERIFY2(failures.isEmpty(), qPrintable(failures.mid(0, 20).join('\n')));
        QCOMPARE(lockErrors, 0);

        // No call lost on the way: each desk queued its share, and the table,
        // the log and the sentences agree row for row.
        QCOMPARE(a.value("registered").toInt(), CallsPerDesk);
        QCOMPARE(b.value("registered").toInt(), CallsPerDesk);
        QCOMPARE(a.value("queued").toInt(), CallsPerDesk);
        QCOMPARE(b.value("queued").toInt(), CallsPerDesk);
        QCOMPARE(rows, queued);
        QCOMPARE(logged, queued);
        const QString sentences =
            data.scalar("select group_concat(nr, ',') from (select nr from x_yyb order by nr collate binary)")
                .toString();
        const QString loggedAsSentences = data.scalar("select group_concat(nr, ',') from (select '请' || pdhm || "
                                                      "'取药' as nr from x_pdhmb order by nr collate binary)")
                                              .toString();
        QVERIFY(sentences == loggedAsSentences);
        QCOMPARE(data.scalar("select count(*) from x_yyb where drq <> :day", {{"day", day}}).toInt(), 0);
        QCOMPARE(data.scalar("pragma integrity_check").toString(), QStringLiteral("ok"));

        // Every registered person was called or is still waiting; only a
        // person called twice leaves another one behind.
        QCOMPARE(distinctCalled + stillWaiting, 2 * CallsPerDesk);
        QCOMPARE(stillWaiting, sameFirstPerson);

        // Spoken and marked exactly once each, oldest first.
        QCOMPARE(data.scalar("select count(*) from x_yyb where bz <> 'Y'").toInt(), 0);
        QCOMPARE(loop.value("notSpoken").toArray().size(), 0);
        QStringList marked;
        int previous = 0;
        for (const QJsonValue &iid : markedList) {
            QVERIFY2(iid.toInt() > previous, qPrintable(QStringLiteral("row %1 marked after row %2")
                                                             .arg(iid.toInt())
                                                             .arg(previous)));
            previous = iid.toInt();
            marked << QString::number(previous);
        }
        QCOMPARE(marked.join(','),
                 data.scalar("select group_concat(iid, ',') from (select iid from x_yyb order by iid)").toString());
    }
};

QTEST_MAIN(TestStress)
#include "tst_stress.moc"
