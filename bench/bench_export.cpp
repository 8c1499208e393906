// How long ExportDbGridToXls takes for a full sheet: 65,535 rows of the
// waiting list, through the waiting list's grid columns.
#include "core/DataMod.h"
#include "core/KqrGrid.h"
#include "core/MyClass.h"
#include "platform/Clock.h"
#include "platform/DateFormats.h"
#include "platform/FolderOpener.h"
#include "platform/ProgramFolder.h"
#include "support/ScriptedPrompts.h"
#include "support/TestDatabase.h"

#include "BenchPrompts.h"
#include "BenchTiming.h"

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

// Rows is both the count the insert generates and the count the listing must hold, which is
// checked after the runs.
constexpr int Rows = 65535;
constexpr int Runs = 5;

} // namespace

int main(int argc, char **argv)
{
    bench::preferOffscreen();
    QApplication app(argc, argv);
    QTextStream out(stdout);
    DateFormats::apply();

    QTemporaryDir folder;
    ProgramFolder::setPath(folder.path());
    createTestDatabase(TDemoDM::databasePath());
    TDemoDM dm;
    if (!dm.Connect()) {
        out << "bench_export: the database does not open\n";
        return 1;
    }

    Query *q = DemoDM->qin;
    // A recursive CTE makes all rows in one statement, 病人1 to 病人65535, each timed 08:MM:00 with MM
    // from i % 60 padded to two digits: i = 125 gives 125 % 60 = 5, then '05', then "08:05:00".
    q->setSql(QStringLiteral("insert into x_waitb(xm,drq,sj,zt) with recursive n(i) as "
                             "(select 1 union all select i + 1 from n where i < :rows) "
                             "select '病人' || i, :drq, :drq || ' 08:' || substr('0' || (i % 60), -2) || ':00', '否' from n"));
    q->setParam(QStringLiteral("rows"), Rows);
    q->setParam(QStringLiteral("drq"), DateFormats::formatDate(Clock::today()));
    q->execSql();

    Query *list = DemoDM->qwcx;
    list->setSql(QStringLiteral("select * from x_waitb where drq= :drq and zt= :zt order by sj "));
    // Lists today's rows marked 否, sorted by sj; the check after the runs expects exactly the
    // inserted count.
    list->setParam(QStringLiteral("drq"), Clock::today());
    list->setParam(QStringLiteral("zt"), QStringLiteral("否"));
    list->open();
    KqrGrid grid;
    grid.setQuery(list);
    // The first column has no field name, only the title 序号 and its width.
    grid.setColumns({{QString(), QStringLiteral("序号"), 57},
                     {QStringLiteral("xm"), QStringLiteral("姓名"), 162},
                     {QStringLiteral("sj"), QStringLiteral("登记时间"), 231}});

    ScriptedPrompts prompts;
    // The folder opener is replaced by one that does nothing, so no folder is opened during the
    // runs.
    setFolderOpener([](const QString &) {});
    bench::FreshFiles files(folder.filePath(QStringLiteral("waiting%1.xls")));
    // prepare queues the next fresh file name as the scripted text answer, outside the timed part,
    // so each export writes a file of its own.
    const bench::Timings timings =
        bench::timeRuns(Runs, [&] { ExportDbGridToXls(list, &grid); }, [&] { prompts.answerText(files.next()); });
    bench::expect(list->recordCount() == Rows, QStringLiteral("%1 rows listed, not %2").arg(list->recordCount()).arg(Rows));
    out << "rows exported: " << list->recordCount() << ", " << Runs << " files of " << files.sizes() << "\n";
    out << "ExportDbGridToXls: " << timings.summary() << "\n";
    // Each run must end with exactly one 数据导出完毕！ message, and every queued file name must have
    // been taken.
    bench::expectOnly(prompts, QStringList(Runs, QStringLiteral("数据导出完毕！")));
    return bench::exitStatus();
}
