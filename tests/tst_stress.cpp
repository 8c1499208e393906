/*
 * Multi-process stress tests on one SQLite file: helper programs (desks, an announcer, slip
 * writers) run as separate processes and report on standard output as JSON lines. Helper starts a
 * process, gathers its lines and waits for events, an exit or a timeout. The free functions turn
 * each helper's final "summary" line into failure messages and timing figures, and check the slip
 * tables for slips that were split, merged or lost. Each test first lets its helpers run to the
 * end, then judges the summaries together with counts read back from the file; the first test
 * checks how the StressProbe classifies a busy write.
 */
#include "core/DataMod.h"
#include "stress/StressProbe.h"
#include "support/TestDatabase.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>
#include <optional>

namespace {

// Number of people each desk registers and calls in twoDesksAndTheAnnouncerShareOneFile.
constexpr int CallsPerDesk = 2000;
// Number of slips each slip helper stores in twoProgramsStoreSlipsAtOnce.
constexpr int SlipsPerProgram = 200;
// Size of the waiting list that the two desks share in twoDesksCallOneWaitingList.
constexpr int PeopleWaiting = 2000;
// Size of the waiting list shared by the desks and the announcer's own calls.
constexpr int PeopleForTheAnnouncersCalls = 500;
// Deadlines for a hung helper only: on a machine busy with other work the
// run takes minutes, and only its counts are judged, never its speed.
constexpr int WriterTimeoutMs = 600000;
constexpr int ReadyTimeoutMs = 120000;

// One helper process and the JSON lines it printed.
class Helper {
public:
    // The program is looked up in the build's tests directory under the given name and runs
    // offscreen; standard error is forwarded, so only JSON reaches standard output.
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
        // A helper still running when the test ends, for instance after a failed check, is killed
        // and given up to 5 s to exit.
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
        // Every line gathered so far is searched on each pass, so an event printed before the call
        // also counts.
        QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired()) {
            readLines();
            for (const QJsonObject &line : std::as_const(m_lines))
                if (line.value("event").toString() == event)
                    return true;
            // Waits at least 1 ms for more output; the loop ends when nothing more arrives before
            // the deadline or the process has closed its output.
            if (!m_process.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime()))))
                break;
        }
        // Collects the last lines, so the transcript shown on failure is complete.
        readLines();
        return false;
    }
    bool finish(int ms)
    {
        // Lines are read even when the wait times out, so a failure message can show what the
        // helper printed.
        const bool ended = m_process.waitForFinished(ms);
        readLines();
        // True only for a normal exit with code 0 within the time given.
        return ended && m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    }
    // Closes the helper's standard input; the tests do this to the announcer just before waiting
    // for it to finish.
    void endInput() { m_process.closeWriteChannel(); }
    // Sends one "go" line, which the tests use to release a slip helper started with "hold".
    void sendLine()
    {
        m_process.write("go\n");
        m_process.waitForBytesWritten(5000);
    }

    QJsonObject summary() const
    {
        // The first summary line wins; without one the result is an empty object, so every value
        // read from it is 0 or empty.
        for (const QJsonObject &line : m_lines)
            if (line.value("event").toString() == QLatin1String("summary"))
                return line;
        return {};
    }
    QString transcript() const
    {
        // Each line is re-serialised compactly and cut to 400 characters to keep failure messages
        // short.
        QStringList all;
        for (const QJsonObject &line : m_lines)
            all << QString::fromUtf8(QJsonDocument(line).toJson(QJsonDocument::Compact)).left(400);
        return all.join('\n');
    }

private:
    void readLines()
    {
        // Output arrives in arbitrary chunks, so an incomplete last line waits in m_pending until
        // its newline arrives.
        m_pending += m_process.readAllStandardOutput();
        qsizetype end;
        while ((end = m_pending.indexOf('\n')) >= 0) {
            // A line that does not parse as a JSON object yields an empty object and is dropped,
            // as is a literal {}.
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
    // Each SQLite error is listed with its code and text, and each shown error or prompt with its
    // text; for instance one error and two prompts give three lines.
    QStringList failures;
    for (const QJsonValue &error : summary.value("sqliteErrors").toArray())
        failures << QStringLiteral("%1: SQLite %2: %3")
                        .arg(who)
                        .arg(error.toObject().value("code").toInt())
                        .arg(error.toObject().value("text").toString());
    for (const char *shown : {"errors", "prompts"})
        for (const QJsonValue &text : summary.value(shown).toArray())
            failures << QStringLiteral("%1: message box: %2").arg(who, text.toString());
    // Failed polls are reported as one count, not one line per poll.
    if (const int failedPolls = summary.value("failedPolls").toInt())
        failures << QStringLiteral("%1: %2 polls could not read the queue").arg(who).arg(failedPolls);
    return failures;
}

QString deskFiguresOf(const QString &who, const QJsonObject &summary)
{
    // Converts the registration time from milliseconds to seconds with one decimal; call figures
    // are given as a rate and as a median and maximum in milliseconds.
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
    // One line of statement timing figures, used for every kind of helper.
    return QStringLiteral("statements %1, median %2 ms, p99 %3 ms, max %4 ms")
        .arg(summary.value("statements").toInt())
        .arg(summary.value("statementMedianMs").toDouble(), 0, 'f', 3)
        .arg(summary.value("statementP99Ms").toDouble(), 0, 'f', 2)
        .arg(summary.value("statementMaxMs").toDouble(), 0, 'f', 1);
}

// Slip indexes a slip helper reported as stored, with their line counts,
// keyed by the goods-name prefix of their lines.
QHash<QString, int> savedSlipsOf(const QJsonObject &summary)
{
    // A slip whose reported line count is 0 or less is treated as not saved and left out.
    QHash<QString, int> saved;
    const QString tag = summary.value("tag").toString();
    const QJsonArray lines = summary.value("saved").toArray();
    for (qsizetype index = 0; index < lines.size(); ++index)
        if (lines.at(index).toInt() > 0)
            saved.insert(QStringLiteral("%1%2").arg(tag).arg(index, 4, 10, QLatin1Char('0')), lines.at(index).toInt());
    return saved;
}

// What is wrong with the stored slips: a slip reported saved that is not
// stored whole under one number of its own, lines of two slips under one
// number, a number stored twice, a header whose totals are not its lines'.
QStringList storedSlipFaults(TestDataModule &data, const QHash<QString, int> &saved)
{
    // The slip a line belongs to: its goods name without "-" and the line index.
    const QString slipOfLine = QStringLiteral("substr(spmc,1,length(spmc)-3)");
    QStringList faults;
    // Each check counts offending groups or rows; any count other than 0 becomes one fault naming
    // it.
    const std::pair<const char *, QString> checks[] = {
        {"numbers holding lines of several slips",
         "select count(*) from (select djh from x_djmxb group by djh having count(distinct " + slipOfLine + ")>1)"},
        {"slips whose lines lie under several numbers",
         "select count(*) from (select " + slipOfLine + " as s from x_djmxb group by s having count(distinct djh)>1)"},
        {"numbers with more than one header",
         QStringLiteral("select count(*) from (select djh from x_djhzb group by djh having count(*)>1)")},
        {"headers without lines",
         QStringLiteral("select count(*) from x_djhzb h where not exists (select 1 from x_djmxb m where m.djh=h.djh)")},
        {"lines without a header",
         QStringLiteral("select count(*) from x_djmxb m where not exists (select 1 from x_djhzb h where h.djh=m.djh)")},
        {"headers whose totals are not their lines'",
         QStringLiteral("select count(*) from x_djhzb h where abs(h.zsl-(select sum(sl) from x_djmxb m where "
                        "m.djh=h.djh))>1e-6 or abs(h.zje-(select sum(je) from x_djmxb m where m.djh=h.djh))>1e-6")},
    };
    for (const auto &[what, sql] : checks)
        if (const int count = data.scalar(sql).toInt())
            faults << QStringLiteral("%1: %2").arg(what).arg(count);
    QHash<QString, int> stored;
    // The lines per slip come back as one "slip=count,..." string and are split into a map below.
    const QString perSlip = data.scalar("select group_concat(s||'='||n, ',') from (select " + slipOfLine +
                                        " as s, count(*) as n from x_djmxb group by s)")
                                .toString();
    for (const QString &row : perSlip.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // The last "=" separates the count, so a slip name containing "=" still parses.
        const qsizetype equals = row.lastIndexOf(QLatin1Char('='));
        stored.insert(row.left(equals), row.mid(equals + 1).toInt());
    }
    int lost = 0;
    // A slip reported as saved counts as lost when its stored line count differs, including 0 when
    // it is missing; only the first ten are listed by name.
    for (auto it = saved.cbegin(); it != saved.cend(); ++it) {
        if (stored.value(it.key()) != it.value()) {
            if (++lost <= 10)
                faults << QStringLiteral("slip %1 saved with %2 lines, stored with %3")
                              .arg(it.key())
                              .arg(it.value())
                              .arg(stored.value(it.key()));
        }
    }
    if (lost > 0)
        faults << QStringLiteral("%1 of %2 slips reported saved lost or changed").arg(lost).arg(saved.size());
    // Also catches slips stored but never reported as saved, which the per-slip loop above cannot
    // see.
    if (stored.size() != saved.size())
        faults << QStringLiteral("%1 slips stored, %2 reported saved").arg(stored.size()).arg(saved.size());
    return faults;
}

// Registers count people of day, "P0001" first, in the file's waiting list.
void fillWaitingList(TestDataModule &data, int count, const QString &day)
{
    // Numbers people 1 to count as P0001 onwards with times from 08:00 plus i seconds on the given
    // day, and status '否'; for example i = 61 gives "08:01:01" and i = 3600 gives "09:00:00".
    // Exactly count rows must be inserted.
    QCOMPARE(data.exec("with recursive n(i) as (select 1 union all select i+1 from n where i< :count) "
                       "insert into x_waitb(xm,drq,sj,zt) select printf('P%04d',i), :day, "
                       "printf('%s %02d:%02d:%02d', :day, 8+i/3600, (i/60)%60, i%60), '否' from n",
                       {{"count", count}, {"day", day}}),
             count);
}

QStringList sortedTexts(const QJsonValue &array)
{
    // Sorted so that arrays can be compared without regard to the order the helper reported them
    // in.
    QStringList texts;
    for (const QJsonValue &text : array.toArray())
        texts << text.toString();
    texts.sort();
    return texts;
}

} // namespace

// Two desks and the announcer, each its own process, on one database file:
// every call the desks queue is logged once, spoken once and marked once,
// in queue order, and no statement anywhere fails on a lock.
class TestStress : public QObject {
    Q_OBJECT
private slots:
    // The probe must be listening to SQLite's log before any connection is opened, or errors would
    // go unseen.
    void initTestCase() { QVERIFY(StressProbe::listenToSqliteLog()); }

    // The helpers' probe counts every SQLite error as a failure, except a
    // busy answer to a short try that is tried again later (a give-back's).
    void probeTellsARetriedShortTryFromAFailure_data()
    {
        QTest::addColumn<bool>("shortTry");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<bool>("retried");
        QTest::newRow("short try, file busy") << true << QString() << true;
        QTest::newRow("full wait, file busy") << false << QString() << false;
        QTest::newRow("short try, other error") << true << QStringLiteral("insert into no_such_table values(1)")
                                                << false;
    }
    void probeTellsARetriedShortTryFromAFailure()
    {
        QFETCH(bool, shortTry);
        QFETCH(QString, statement);
        QFETCH(bool, retried);
        // The busy timeout is set to 300 ms only while the test data module is constructed, so its
        // connection waits 300 ms, and the global value is restored right after.
        const int busyTimeout = TDemoDM::busyTimeoutMs();
        TDemoDM::setBusyTimeoutMs(300);
        TestDataModule data;
        TDemoDM::setBusyTimeoutMs(busyTimeout);
        // Statement timing is switched on for the probe before the write under test.
        QVERIFY(StressProbe::timeStatements());
        {
            // A second connection to the same file; the inner block destroys it before
            // removeDatabase is called for its name.
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("otherprogram"));
            other.setDatabaseName(TDemoDM::databasePath());
            QVERIFY(other.open());
            QSqlQuery hold(other);
            if (statement.isEmpty())
                QVERIFY(hold.exec(QStringLiteral("begin immediate")));
            const QJsonObject before = StressProbe::summary();
            try {
                // The short try exists only inside the try block, so it cannot outlive the write
                // under test.
                std::optional<ShortBusyWait> wait;
                if (shortTry)
                    wait.emplace(50);
                // With no statement, the write fails only because the file is locked; with the bad
                // statement there is no lock, so the failure is an ordinary error.
                inWriteTransaction([&statement] {
                    QSqlQuery write(QSqlDatabase::database(TDemoDM::connectionName()));
                    if (!statement.isEmpty() && !write.exec(statement))
                        throw DbError(write.lastError().text());
                });
                // Reached only if the write did not throw.
                QFAIL("the write did not fail");
            } catch (const DbError &) {
            }
            const QJsonObject after = StressProbe::summary();
            // Releases the lock before the next data row runs.
            hold.exec(QStringLiteral("rollback"));
            const int retriedTries = after.value("retriedBusyTries").toInt() - before.value("retriedBusyTries").toInt();
            const qsizetype errors =
                after.value("sqliteErrors").toArray().size() - before.value("sqliteErrors").toArray().size();
            // A busy answer to a short try counts as retried and not as an error; every other
            // failure adds an SQLite error.
            QCOMPARE(retriedTries > 0, retried);
            QCOMPARE(errors > 0, !retried);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("otherprogram"));
    }

    void twoDesksAndTheAnnouncerShareOneFile()
    {
        TestDataModule data(QStringLiteral("Quendel"));
        const QString day = QDate::currentDate().toString(Qt::ISODate);
        QElapsedTimer wall;
        wall.start();

        Helper announcer("stress_announcer");
        // The desks start only after the announcer reports "ready", so it already takes part when
        // the first call is queued.
        announcer.start({data.folder(), day});
        QVERIFY2(announcer.waitFor("ready", ReadyTimeoutMs), qPrintable(announcer.transcript()));

        Helper deskA("stress_desk"), deskB("stress_desk");
        deskA.start({data.folder(), "A", QString::number(CallsPerDesk), day});
        deskB.start({data.folder(), "B", QString::number(CallsPerDesk), day});
        // Both desks run to the end before the announcer's input is closed, so the announcer can
        // still work through everything they queued.
        const bool aEnded = deskA.finish(WriterTimeoutMs);
        const bool bEnded = deskB.finish(WriterTimeoutMs);
        announcer.endInput();
        const bool announcerEnded = announcer.finish(WriterTimeoutMs);
        // Wall time covers the announcer's start through its finish.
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
        // A person both desks showed first is called by one of them only.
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

        // At most twenty failures are shown.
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
        // The sentences in x_yyb, sorted with binary collation, must equal the logged numbers each
        // wrapped as '请' || pdhm || '取药', so every queued sentence matches exactly one logged
        // call.
        const QString sentences =
            data.scalar("select group_concat(nr, ',') from (select nr from x_yyb order by nr collate binary)")
                .toString();
        const QString loggedAsSentences = data.scalar("select group_concat(nr, ',') from (select '请' || pdhm || "
                                                      "'取药' as nr from x_pdhmb order by nr collate binary)")
                                              .toString();
        QVERIFY(sentences == loggedAsSentences);
        QCOMPARE(data.scalar("select count(*) from x_yyb where drq <> :day", {{"day", day}}).toInt(), 0);
        QCOMPARE(data.scalar("pragma integrity_check").toString(), QStringLiteral("ok"));

        // Every registered person was called once, and nobody is left waiting.
        QCOMPARE(sameFirstPerson, 0);
        // Each desk registered its own people, so twice the per-desk count is called, with no
        // repeats.
        QCOMPARE(distinctCalled, 2 * CallsPerDesk);
        QCOMPARE(stillWaiting, 0);

        // Spoken and marked exactly once each, oldest first.
        QCOMPARE(data.scalar("select count(*) from x_yyb where bz <> 'Y'").toInt(), 0);
        QCOMPARE(loop.value("notSpoken").toArray().size(), 0);
        QStringList marked;
        int previous = 0;
        // The marked ids must rise strictly, which means rows were marked oldest first with none
        // marked twice.
        for (const QJsonValue &iid : markedList) {
            QVERIFY2(iid.toInt() > previous, qPrintable(QStringLiteral("row %1 marked after row %2")
                                                             .arg(iid.toInt())
                                                             .arg(previous)));
            previous = iid.toInt();
            marked << QString::number(previous);
        }
        // The marked list joined must equal every id in x_yyb, so each queued row was marked
        // exactly once.
        QCOMPARE(marked.join(','),
                 data.scalar("select group_concat(iid, ',') from (select iid from x_yyb order by iid)").toString());
    }

    // Two programs enter and store slips at the same time: every slip one
    // of them stored without a message is stored whole under a number of
    // its own.
    void twoProgramsStoreSlipsAtOnce()
    {
        TestDataModule data(QStringLiteral("Quendel"));
        const QString day = QDate::currentDate().toString(Qt::ISODate);
        Helper a("stress_slips"), b("stress_slips");
        a.start({data.folder(), "A", QString::number(SlipsPerProgram), day});
        b.start({data.folder(), "B", QString::number(SlipsPerProgram), day});
        const bool aEnded = a.finish(WriterTimeoutMs);
        const bool bEnded = b.finish(WriterTimeoutMs);
        QVERIFY2(aEnded, qPrintable(a.transcript()));
        QVERIFY2(bEnded, qPrintable(b.transcript()));
        const QJsonObject sa = a.summary(), sb = b.summary();
        qInfo("program A %.1f saves/s over %.1f s; program B %.1f saves/s over %.1f s; statement times: A %s; B %s",
              sa.value("savesPerSecond").toDouble(), sa.value("runMs").toDouble() / 1000.0,
              sb.value("savesPerSecond").toDouble(), sb.value("runMs").toDouble() / 1000.0,
              qPrintable(figuresOf(sa)), qPrintable(figuresOf(sb)));

        const QStringList failures = failuresOf("program A", sa) + failuresOf("program B", sb);
        QHash<QString, int> saved = savedSlipsOf(sa);
        // The two helpers' keys carry different tags, so merging the maps does not overwrite any
        // entry.
        saved.insert(savedSlipsOf(sb));
        const QStringList faults = storedSlipFaults(data, saved);
        qInfo("%lld slips reported saved; %lld messages or SQLite errors; stored slips: %s",
              qlonglong(saved.size()), qlonglong(failures.size()),
              faults.isEmpty() ? "all whole" : qPrintable(faults.join("; ")));
        QVERIFY2(failures.isEmpty(), qPrintable(failures.mid(0, 20).join('\n')));
        // Every slip of both programs must be reported as saved.
        QCOMPARE(saved.size(), 2 * SlipsPerProgram);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
        QCOMPARE(data.scalar("pragma integrity_check").toString(), QStringLiteral("ok"));
    }

    // A program that starts while another has lines in its entry leaves
    // them there: the first stores all of them afterwards.
    void aStartLeavesTheOtherProgramsSlipAlone()
    {
        TestDataModule data(QStringLiteral("Quendel"));
        const QString day = QDate::currentDate().toString(Qt::ISODate);
        Helper first("stress_slips"), second("stress_slips");
        // The "hold" argument makes the first helper stop, with lines in its entry, until it gets
        // a line on standard input.
        first.start({data.folder(), "A", "3", day, "hold"});
        // The second helper starts only after the first reports "holding".
        QVERIFY2(first.waitFor("holding", ReadyTimeoutMs), qPrintable(first.transcript()));
        second.start({data.folder(), "B", "3", day});
        QVERIFY2(second.finish(WriterTimeoutMs), qPrintable(second.transcript()));
        // Released only after the second program has finished, so its start and all its saves
        // happened while the first was holding.
        first.sendLine();
        QVERIFY2(first.finish(WriterTimeoutMs), qPrintable(first.transcript()));

        const QJsonObject sa = first.summary(), sb = second.summary();
        const QStringList failures = failuresOf("first program", sa) + failuresOf("second program", sb);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
        QHash<QString, int> saved = savedSlipsOf(sa);
        saved.insert(savedSlipsOf(sb));
        // Three slips from each program.
        QCOMPARE(saved.size(), 6);
        const QStringList faults = storedSlipFaults(data, saved);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }

    // Two desks press F2 on one list of waiting people: each person is
    // logged and queued once, nobody is skipped, nobody is left.
    void twoDesksCallOneWaitingList()
    {
        TestDataModule data(QStringLiteral("Quendel"));
        const QString day = QDate::currentDate().toString(Qt::ISODate);
        // The list is filled before the desks start; the count argument "0" is what the desks are
        // given when they work from this list.
        fillWaitingList(data, PeopleWaiting, day);
        Helper deskA("stress_desk"), deskB("stress_desk");
        deskA.start({data.folder(), "A", "0", day});
        deskB.start({data.folder(), "B", "0", day});
        const bool aEnded = deskA.finish(WriterTimeoutMs);
        const bool bEnded = deskB.finish(WriterTimeoutMs);
        QVERIFY2(aEnded, qPrintable(deskA.transcript()));
        QVERIFY2(bEnded, qPrintable(deskB.transcript()));

        const QJsonObject a = deskA.summary(), b = deskB.summary();
        const int logged = data.scalar("select count(*) from x_pdhmb").toInt();
        const int distinctLogged = data.scalar("select count(distinct pdhm) from x_pdhmb").toInt();
        const int queued = data.scalar("select count(*) from x_yyb").toInt();
        const int distinctQueued = data.scalar("select count(distinct nr) from x_yyb").toInt();
        qInfo("%s; %s; logged %d (%d people), queued %d (%d people)", qPrintable(deskFiguresOf("desk A", a)),
              qPrintable(deskFiguresOf("desk B", b)), logged, distinctLogged, queued, distinctQueued);

        const QStringList failures = failuresOf("desk A", a) + failuresOf("desk B", b);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.mid(0, 20).join('\n')));
        // The desks' queued counts together cover the list once, and every logged and queued
        // person is distinct.
        QCOMPARE(a.value("queued").toInt() + b.value("queued").toInt(), PeopleWaiting);
        QCOMPARE(logged, PeopleWaiting);
        QCOMPARE(distinctLogged, PeopleWaiting);
        QCOMPARE(queued, PeopleWaiting);
        QCOMPARE(distinctQueued, PeopleWaiting);
        QCOMPARE(data.scalar("select count(*) from x_waitb").toInt(), 0);
        // Every queued sentence matches a logged number.
        QCOMPARE(data.scalar("select count(*) from x_yyb where nr not in (select '请'||pdhm||'取药' from x_pdhmb)")
                     .toInt(),
                 0);
    }

    // Two desks press F2 and the announcer its own F2 on one list: the
    // announcer speaks for as long as it takes a desk to call someone else,
    // and some of its speeches fail. Everyone is spoken once, logged once,
    // and queued once when a desk called them; nobody is left or lost.
    void desksAndTheAnnouncersOwnCallsShareOneList()
    {
        TestDataModule data(QStringLiteral("Quendel"));
        const QString day = QDate::currentDate().toString(Qt::ISODate);
        fillWaitingList(data, PeopleForTheAnnouncersCalls, day);
        Helper announcer("stress_announcer");
        // The announcer is started with "call", which runs its own F2 on the list.
        announcer.start({data.folder(), day, "call"});
        // Its failing speech lasts until a desk has called: the person goes
        // back while the desks take from the list.
        QVERIFY2(announcer.waitFor("failingSpeech", ReadyTimeoutMs), qPrintable(announcer.transcript()));
        Helper deskA("stress_desk"), deskB("stress_desk");
        deskA.start({data.folder(), "A", "0", day});
        deskB.start({data.folder(), "B", "0", day});
        const bool aEnded = deskA.finish(WriterTimeoutMs);
        const bool bEnded = deskB.finish(WriterTimeoutMs);
        announcer.endInput();
        const bool announcerEnded = announcer.finish(WriterTimeoutMs);
        QVERIFY2(aEnded, qPrintable(deskA.transcript()));
        QVERIFY2(bEnded, qPrintable(deskB.transcript()));
        QVERIFY2(announcerEnded, qPrintable(announcer.transcript().left(2000)));

        const QJsonObject a = deskA.summary(), b = deskB.summary(), loop = announcer.summary();
        const QStringList failures = failuresOf("desk A", a) + failuresOf("desk B", b) +
                                     failuresOf("announcer", loop);
        const QStringList ownCalled = sortedTexts(loop.value("ownCalled"));
        const int queued = data.scalar("select count(*) from x_yyb").toInt();
        qInfo("announcer's own F2 spoke %lld, %d of its speeches failed, %d short tries to give back found the "
              "file busy and were tried again; desks queued %d + %d",
              qlonglong(ownCalled.size()), loop.value("ownFailed").toInt(), loop.value("retriedBusyTries").toInt(),
              a.value("queued").toInt(), b.value("queued").toInt());
        QVERIFY2(failures.isEmpty(), qPrintable(failures.mid(0, 20).join('\n')));

        QStringList everyone;
        // The expected sentences run from 请P0001取药 to 请P0500取药; for example i = 7 gives 请P0007取药.
        for (int i = 1; i <= PeopleForTheAnnouncersCalls; ++i)
            everyone << QStringLiteral("请P%1取药").arg(i, 4, 10, QLatin1Char('0'));
        // Spoken once each, at the announcer: by its F2 or from the queue.
        QCOMPARE(sortedTexts(loop.value("heard")), everyone);
        // The desks speak nobody themselves, and the announcer speaks nothing inside a
        // transaction.
        QCOMPARE(a.value("spoken").toInt() + b.value("spoken").toInt(), 0);
        QCOMPARE(loop.value("speechInTransaction").toInt(), 0);
        // Some of the announcer's speeches must have failed, and each failure was shown once.
        QVERIFY(loop.value("ownFailed").toInt() > 0);
        QCOMPARE(loop.value("failuresShown").toInt(), loop.value("ownFailed").toInt());
        QVERIFY(!ownCalled.isEmpty());
        QVERIFY(queued > 0);

        // Logged once each; queued once each by the desks, and only those
        // the announcer did not call itself.
        QCOMPARE(data.scalar("select count(*) from x_pdhmb").toInt(), PeopleForTheAnnouncersCalls);
        QCOMPARE(data.scalar("select count(distinct pdhm) from x_pdhmb").toInt(), PeopleForTheAnnouncersCalls);
        QCOMPARE(data.scalar("select count(distinct nr) from x_yyb").toInt(), queued);
        QCOMPARE(queued, a.value("queued").toInt() + b.value("queued").toInt());
        // The desks queued exactly the people the announcer did not call itself, so the two counts
        // add up to the whole list.
        QCOMPARE(queued + int(ownCalled.size()), PeopleForTheAnnouncersCalls);
        QCOMPARE(data.scalar("select count(*) from x_yyb where bz <> 'Y'").toInt(), 0);
        QCOMPARE(data.scalar("select count(*) from x_waitb").toInt(), 0);
        QCOMPARE(data.scalar("pragma integrity_check").toString(), QStringLiteral("ok"));
    }
};

QTEST_MAIN(TestStress)
#include "tst_stress.moc"
