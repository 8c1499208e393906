// How long a call queued by the desk waits until the announcer makes a sound:
// from the insert of an "N" row to the first samples handed to the sound
// system, with the real speech engine, door bell and audio output. Run it
// under scripts/with-sound.sh so that the sound goes into the null sink.
//
//   bench_announcer [rows per case, default 20]
//
// Cases: the row inserted right after a poll ended (the longest wait, a full
// 300 ms), inserted at a random moment of the idle 300 ms, and the same with
// the door bell on, where the first sound is the bell.
#include "calling/CallingHandlers.h"
#include "core/DataMod.h"
#include "core/DbValues.h"
#include "core/Global.h"
#include "core/MainWindow.h"
#include "db/DatabaseMaker.h"
#include "platform/AudioOutput.h"
#include "platform/Errors.h"
#include "platform/PasswordHash.h"
#include "platform/ProgramFolder.h"

#include "BenchTiming.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <vector>

namespace {

const QString Sentence = QStringLiteral("请张三取药");
const QString DeskConnection = QStringLiteral("bench-desk");

struct Case {
    const char *name;
    bool randomMoment;
    QString doorbell;
};

// Plays the desk: queues one sentence through a connection of its own.
void queueAsTheDesk()
{
    QSqlQuery insert(QSqlDatabase::database(DeskConnection));
    insert.prepare(QStringLiteral("insert into x_yyb(nr,bz,drq) values(:nr,:bz,:drq) "));
    insert.bindValue(QStringLiteral(":nr"), Sentence);
    insert.bindValue(QStringLiteral(":bz"), QStringLiteral("N"));
    insert.bindValue(QStringLiteral(":drq"), DbValues::day(QDate::currentDate()));
    if (!insert.exec())
        throw AppError(insert.lastError().text());
}

// Queues `rows` sentences one after another, each once the poll that spoke
// the previous one has ended, and returns the wait of each in milliseconds.
std::vector<double> measure(const Case &c, int rows)
{
    GlobalSettings->DoorbellBeforeCall = c.doorbell;
    std::vector<double> waits;
    QElapsedTimer sinceInsert;
    bool waitingForSound = false;
    QEventLoop done;
    // A row that makes no sound (no sound system) would wait for ever.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    watchdog.setInterval(10000);
    QObject::connect(&watchdog, &QTimer::timeout, [&] { done.exit(1); });

    std::function<void()> queueNext = [&] {
        const int delay = c.randomMoment ? int(QRandomGenerator::global()->bounded(300)) : 0;
        QTimer::singleShot(delay, [&] {
            sinceInsert.start();
            waitingForSound = true;
            watchdog.start();
            queueAsTheDesk();
        });
    };
    AudioOutput::setFirstWriteHook([&] {
        if (!waitingForSound)
            return;
        waitingForSound = false;
        waits.push_back(double(sinceInsert.nsecsElapsed()) / 1e6);
        // Runs once the poll, which is still speaking now, has ended.
        QTimer::singleShot(0, [&] {
            if (int(waits.size()) == rows)
                done.quit();
            else
                queueNext();
        });
    });
    queueNext();
    const int outcome = done.exec();
    AudioOutput::setFirstWriteHook({});
    if (outcome != 0)
        throw AppError(QStringLiteral("no sound within 10 s of queuing a row"));
    return waits;
}

} // namespace

int main(int argc, char **argv)
{
    bench::preferOffscreen();
    QApplication app(argc, argv);
    QTextStream out(stdout);
    const int rows = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 20;

    QTemporaryDir folder;
    ProgramFolder::setPath(folder.path());
    ProgramFolder::setProgramName(QStringLiteral("Vocamo"));
    QFile::copy(QStringLiteral(KQR_SOURCE_DIR "/resources/doorbell.wav"), ProgramFolder::path() + "doorbell.wav");
    PasswordHash::setFastForTests(true);
    DatabaseMaker::create(TDemoDM::databasePath(), DatabaseMaker::DefaultAdminPassword);

    GlobalSettings = new TGlobal;
    GlobalSettings->VoiceName = QStringLiteral("Chinese (Mandarin, latin as English)");
    int result = 0;
    {
        auto window = std::make_unique<TFormmain>(ProgramKind::Announcer);
        TDemoDM dataModule;
        if (!dataModule.Connect()) {
            out << "the new database does not open\n";
            return 1;
        }
        installAnnouncerHandlers(*window);
        if (window->ComboBox9->findText(GlobalSettings->VoiceName) < 0) {
            out << "no Mandarin voice installed\n";
            return 1;
        }
        {
            QSqlDatabase desk = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), DeskConnection);
            desk.setDatabaseName(TDemoDM::databasePath());
            desk.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
            desk.open();
        }
        window->tyy->start();

        const Case cases[] = {
            {"queued right after a poll ended", false, QStringLiteral("否")},
            {"queued at a random moment", true, QStringLiteral("否")},
            {"queued at a random moment, door bell on", true, QStringLiteral("是")},
        };
        out << "insert of an \"N\" row to the first audio samples written, " << rows << " rows per case:\n";
        try {
            for (const Case &c : cases) {
                const bench::Timings waits(measure(c, rows));
                out << "  " << c.name << ": median " << qRound(waits.median()) << " ms (min " << qRound(waits.best())
                    << ", max " << qRound(waits.worst()) << ")\n";
                out.flush();
            }
        } catch (const AppError &error) {
            out << "stopped: " << error.text() << "\n";
            result = 1;
        }
        window->tyy->stop();
        QSqlDatabase::database(DeskConnection).close();
    }
    QSqlDatabase::removeDatabase(DeskConnection);
    delete GlobalSettings;
    GlobalSettings = nullptr;
    return result;
}
