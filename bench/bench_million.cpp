// Three years of a busy pharmacy: 1,000,000 stored slip lines.
//
//   bench_million generate FOLDER CUSTOMERS   makes FOLDER/kqrDemo.mdb: slips of
//       5 lines over 2023-2025, CUSTOMERS customers, 2,000 goods, one receipt
//       per customer and month (CUSTOMERS 1 gives one customer holding every line)
//   bench_million detail FOLDER [RUNS]        detail query, empty filters, whole range
//   bench_million analysis FOLDER [RUNS]      sales analysis by goods and by customer
//   bench_million statement FOLDER [RUNS]     statement build and save to history of
//       the first customer over the whole range, while a second connection
//       inserts every 100 ms and reports its longest wait
//
// Each mode runs in a process of its own, so /usr/bin/time -v gives its peak memory.
#include "accounts/ShownStatement.h"
#include "accounts/cwskgl.h"
#include "core/DataMod.h"
#include "core/Global.h"
#include "core/MainWindow.h"
#include "core/SqliteStatement.h"
#include "platform/Clock.h"
#include "platform/DateFormats.h"
#include "platform/ProgramFolder.h"
#include "sales/SalesHandlers.h"
#include "support/ScriptedPrompts.h"
#include "support/TestDatabase.h"

#include "BenchPrompts.h"
#include "BenchTiming.h"
#include "OtherProgram.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTextStream>

#include <sqlite3.h>


namespace {

// With LinesPerSlip at 5 this makes 200,000 slips; generate counts the stored lines back and
// expects exactly this number.
constexpr int Lines = 1000000;
constexpr int LinesPerSlip = 5;
constexpr int Goods = 2000;
const QString First = QStringLiteral("2023-01-01");
const QString Last = QStringLiteral("2025-12-31");
// Days from First to Last inclusive: 365 + 366 + 365 = 1096. Slip s falls on day s * 1096 /
// 200,000 in integer arithmetic, so slip 0 is on 2023-01-01 and slip 199,999 on day 1095,
// 2025-12-31.
constexpr int Days = 1096;

QTextStream &out()
{
    // The function-local static is built on first use, and every caller then writes through the
    // same stdout stream.
    static QTextStream stream(stdout);
    return stream;
}

// SQLITE_DONE and SQLITE_ROW count as success next to SQLITE_OK, so step results can pass through
// here. Any other code prints the connection's message and ends the process with status 2.
void check(int rc, sqlite3 *db, const char *what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        out() << what << ": " << sqlite3_errmsg(db) << Qt::endl;
        std::exit(2);
    }
}

void execute(sqlite3 *db, const QString &sql)
{
    check(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr), db, "exec");
}

// Slip s falls on day s * Days / slips; its lines take goods by a stride.
int generate(const QString &folder, int customers)
{
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(QString::fromLatin1(TDemoDM::DatabaseFileName));
    QFile::remove(path);
    // Removing the file first means each generate starts from the empty tables createTestDatabase
    // makes, never adding to an earlier run.
    createTestDatabase(path);
    sqlite3 *db = nullptr;
    check(sqlite3_open(path.toUtf8().constData(), &db), db, "open");
    QElapsedTimer timer;
    timer.start();
    const int slips = Lines / LinesPerSlip;
    // WAL mode is stored in the database file, so later connections open it in WAL mode too.
    execute(db, QStringLiteral("PRAGMA journal_mode=WAL"));
    // BEGIN IMMEDIATE takes the write lock at once. Every insert up to the COMMIT then shares one
    // transaction instead of committing row by row.
    execute(db, QStringLiteral("BEGIN IMMEDIATE"));
    // Both slip inserts share this prefix, so header and lines agree on each slip's date and
    // customer. Customer c = (s * 7919) % customers. With 200 customers, 7919 % 200 = 119, which
    // is prime to 200, so s % 200 maps onto every customer once and each gets 1,000 slips. With 1
    // customer, c is always 0.
    const QString slipRows =
        QStringLiteral("with recursive n(s) as (select 0 union all select s + 1 from n where s < %1 - 1), "
                       "h(s, d, c) as (select s, date('%2', '+' || (s * %3 / %1) || ' days'), "
                       "(s * 7919) % %4 from n) ")
            .arg(slips)
            .arg(First)
            .arg(Days)
            .arg(customers);
    // For example, slip 0 gives '20230101' || '000001'. The six digits come from s + 1, so they
    // stay distinct for up to 999,999 slips.
    const QString number = QStringLiteral("strftime('%Y%m%d', d) || substr('000000' || (s + 1), -6)");
    // Customer 0 becomes '客户000', the name the statement mode types in. substr keeps only the last
    // three digits, so names are distinct for up to 1,000 customers.
    const QString customer = QStringLiteral("'客户' || substr('000' || c, -3)");
    execute(db, QStringLiteral("insert into x_djmxb(djh,khmc,khzjh,khdh,khdz,drq,jsr,spmc,spzjh,xhgg,dw,dj,sl,je,bz,ywy,"
                               "zkhje,zhdj,sgdh,skfs,zbh,sj,zdjh) ") +
                    slipRows +
                    QStringLiteral(", l(s, d, c, k, g) as (select s, d, c, k, (s * 13 + k * 389) % %1 from h, "
                                   "(select 0 as k union all select 1 union all select 2 union all select 3 "
                                   "union all select 4)) ")
                        .arg(Goods) +
                    QStringLiteral("select %1, %2, 'KH' || c, '1380000' || substr('0000' || c, -4), '', d, '王收银', "
                                   "'商品' || g, 'SP' || g, '型号' || (g % 3), '盒', 12.5, 1 + (s + k) % 3, "
                                   "12.5 * (1 + (s + k) % 3), '', '', 11.25 * (1 + (s + k) % 3), 11.25, "
                                   "substr('000' || (s % 200 + 1), -3), "
                                   "case s % 3 when 0 then '现金' when 1 then '微信' else '支付宝' end, '', "
                                   "d || ' 10:00:00', '' from l order by s, k")
                        .arg(number, customer));
    // One header row per slip, taken from h alone. Its quantity and amount totals are the same
    // constants for every slip.
    execute(db, QStringLiteral("insert into x_djhzb(djh,khmc,khzjh,khdh,khdz,drq,jsr,zsl,zje,ywy,zkhje,skfs,sgdh,bzsm,"
                               "ssje,zlje,zbh) ") +
                    slipRows +
                    QStringLiteral("select %1, %2, 'KH' || c, '1380000' || substr('0000' || c, -4), '', d, '王收银', "
                                   "10, 125, '', 112.5, case s % 3 when 0 then '现金' when 1 then '微信' else "
                                   "'支付宝' end, substr('000' || (s % 200 + 1), -3), '', 112.5, 0, '' from h")
                        .arg(number, customer));
    // One receipt per customer and month, on the 15th.
    execute(db, QStringLiteral("insert into x_hkb(zddh,sddh,qkdh,zy,hkje,djrq,czy,lxdh,khmc,bz) "
                               "with recursive m(i) as (select 0 union all select i + 1 from m where i < 35), "
                               "c(c) as (select 0 union all select c + 1 from c where c < %1 - 1) "
                               "select 'HK' || strftime('%y%m%d', date('%2', '+' || i || ' months', '+14 days')) || "
                               "'001' || substr('00000' || (i * %1 + c + 1), -5), '', '', '货款', 1000 + c, "
                               "date('%2', '+' || i || ' months', '+14 days'), '001', '', "
                               "'客户' || substr('000' || c, -3), '应收款' from m, c")
                        .arg(customers)
                        .arg(First));
    // One row per customer index, with the same '客户' plus three-digit names the slips use.
    execute(db, QStringLiteral("insert into x_khmcb(khmc,pyzjh,khdh) "
                               "with recursive c(c) as (select 0 union all select c + 1 from c where c < %1 - 1) "
                               "select '客户' || substr('000' || c, -3), 'KH' || c, '1380000' || c from c")
                        .arg(customers));
    execute(db, QStringLiteral("COMMIT"));
    sqlite3_stmt *count = nullptr;
    // The stored count is read back after the commit, so the figure reflects what the file really
    // holds.
    check(sqlite3_prepare_v2(db, "select count(*) from x_djmxb", -1, &count, nullptr), db, "count");
    check(sqlite3_step(count), db, "count");
    const int stored = sqlite3_column_int(count, 0);
    sqlite3_finalize(count);
    sqlite3_close(db);
    bench::expect(stored == Lines, QStringLiteral("%1 slip lines stored").arg(stored));
    out() << "generated " << path << ": " << Lines << " slip lines, " << slips << " slips, " << customers
          << " customers, " << Goods << " goods, " << First << " to " << Last << " in "
          << QString::number(bench::secondsOf(timer), 'f', 1) << " s" << Qt::endl;
    return bench::exitStatus();
}

// For example: "analysis by goods (2000 rows): <summary>; aim under 1 s".
QString report(const QString &name, const bench::Timings &t, const QString &aim)
{
    return name + QStringLiteral(": ") + t.summary() + QStringLiteral("; aim under ") + aim;
}

int runWindow(const QString &mode, int runs)
{
    resetSessionVariables();
    TDemoDM data;
    // If the database does not open, this returns status 2, the same as a usage error.
    if (!data.Connect()) {
        out() << "the database does not open" << Qt::endl;
        return 2;
    }
    TGlobal settings;
    // Points the global at this stack object. It is set back to nullptr before returning, so it
    // never outlives settings.
    GlobalSettings = &settings;
    ScriptedPrompts prompts;
    if (mode == QStringLiteral("detail") || mode == QStringLiteral("analysis")) {
        TFormmain window(ProgramKind::Desk);
        window.bindGrids();
        installSalesHandlers(window);
        window.show();
        window.Memo2->setPlainText(QStringLiteral("所有"));
        if (mode == QStringLiteral("detail")) {
            window.ComboBox7->setEditText(QStringLiteral("所有"));
            window.Edit14->setText(First);
            window.Edit15->setText(Last);
            // Each of the runs clicks the query button once. With empty filters over the whole
            // range, the grid must hold all 1,000,000 lines.
            const bench::Timings detail = bench::timeRuns(runs, [&] { window.BitBtn14->click(); });
            bench::expect(DemoDM->qdjcx->recordCount() == Lines,
                          QStringLiteral("%1 detail rows shown").arg(DemoDM->qdjcx->recordCount()));
            // Panels 1, 3 and 5 of sb2 carry the totals shown next to the row count.
            out() << report(QStringLiteral("detail query, empty filters, whole range (%1 rows, totals %2 / %3 / %4)")
                                .arg(DemoDM->qdjcx->recordCount())
                                .arg(window.sb2->panelText(1), window.sb2->panelText(3), window.sb2->panelText(5)),
                            detail, QStringLiteral("2 s"))
                  << Qt::endl;
            bench::expectOnly(prompts);
        } else {
            window.Edit34->setText(First);
            window.Edit35->setText(Last);
            window.rb2->setChecked(true);
            const bench::Timings byGoods = bench::timeRuns(runs, [&] { window.BitBtn32->click(); });
            // qfx is reused by the customer analysis, so the goods row count has to be read before
            // rb1 is checked.
            const int goodsRows = DemoDM->qfx->recordCount();
            window.rb1->setChecked(true);
            const bench::Timings byCustomer = bench::timeRuns(runs, [&] { window.BitBtn32->click(); });
            // By goods the rows must equal Goods. By customer only a nonzero count is required,
            // since it depends on the CUSTOMERS given to generate.
            bench::expect(goodsRows == Goods && DemoDM->qfx->recordCount() > 0,
                          QStringLiteral("%1 goods rows, %2 customer rows").arg(goodsRows).arg(DemoDM->qfx->recordCount()));
            out() << report(QStringLiteral("analysis by goods (%1 rows)").arg(goodsRows), byGoods, QStringLiteral("1 s"))
                  << Qt::endl
                  << report(QStringLiteral("analysis by customer (%1 rows)").arg(DemoDM->qfx->recordCount()),
                            byCustomer, QStringLiteral("1 s"))
                  << Qt::endl;
            bench::expectOnly(prompts);
        }
    } else {
        // Pins the time read through Clock to a few days after Last.
        Clock::setNow(QDateTime(QDate(2026, 1, 5), QTime(9, 0)));
        CurrentOperatorName = QStringLiteral("王会计");
        TFormcwskgl form;
        form.show();
        form.Edit1->setText(QStringLiteral("客户000"));
        form.Edit2->setText(First);
        form.Edit3->setText(Last);
        const QString building = QStringLiteral("builds");
        const QString saving = QStringLiteral("saves");
        // A second connection to the same file. It inserts while the builds and saves run and
        // records its waits under the label set with during.
        bench::OtherProgram other(TDemoDM::databasePath());
        bench::Timings build, save, check;
        for (int run = 0; run < runs; ++run) {
            other.during(building);
            // timeRuns(1, …) times one click, and its median is that single time.
            build.add(bench::timeRuns(1, [&] { form.BitBtn1->click(); }).median());
            // Queued before the save click, which asks for confirmation before saving.
            prompts.answerYes();
            other.during(saving);
            save.add(bench::timeRuns(1, [&] { form.BitBtn3->click(); }).median());
        }
        // An empty label makes later inserts count toward neither builds nor saves.
        other.during(QString());
        // The save's, print's and delete's check inside their write lock, on the statement shown.
        ShownStatement shown;
        shown.take(*DemoDM->qcwhzbd);
        bool held = true;
        // The check is the left operand, so it runs on every pass even after one returned false.
        // held stays false once any pass fails.
        for (int run = 0; run < 21; ++run)
            check.add(bench::timeRuns(1, [&] { held = inWriteTransaction([&] { return shown.stillHeld(); }) && held; })
                          .median());
        // Stopped before its counts are read, so inserts and refusals no longer change.
        other.stop();
        const int rows = DemoDM->qcwhzbd->recordCount();
        SqliteStatement savedLines(TDemoDM::connectionName(), QStringLiteral("select count(*) from x_cwmxb_bak"));
        savedLines.next();
        const qint64 saved = savedLines.integer(0);
        // The history table must hold exactly as many lines as the statement shows.
        bench::expect(rows > 0 && saved == rows, QStringLiteral("%1 rows shown, %2 saved").arg(rows).arg(saved));
        bench::expect(held, QStringLiteral("the check did not find the statement shown"));
        QStringList asked;
        for (int run = 0; run < runs; ++run)
            asked << QStringLiteral("您确定要保存当前的对账数据吗？") << QStringLiteral("数据保存成功，可以到历史对账查询里查询！");
        bench::expectOnly(prompts, asked);
        bench::expect(other.refused() == 0, QStringLiteral("%1 inserts of the other program refused").arg(other.refused()));
        out() << report(QStringLiteral("statement build (%1 rows shown)").arg(rows), build, QStringLiteral("8 s"))
              << Qt::endl
              << report(QStringLiteral("save to history (%1 lines saved)").arg(saved), save, QStringLiteral("8 s"))
              << Qt::endl
              << "check that the statement shown is still the file's, in a write transaction: median "
              << QString::number(check.median() * 1000, 'f', 2) << " ms (worst "
              << QString::number(check.worst() * 1000, 'f', 2) << " ms over " << check.count()
              << " runs); aim under 5 ms" << Qt::endl
              << "second connection: " << other.inserts() << " inserts stored, " << other.refused()
              << " refused, longest wait " << QString::number(other.longestWait(), 'f', 3) << " s (during builds "
              << QString::number(other.longestWait(building), 'f', 3) << " s over "
              << other.insertsDuring(building) << " inserts, during saves "
              << QString::number(other.longestWait(saving), 'f', 3) << " s over " << other.insertsDuring(saving)
              << " inserts); aim under 2 s" << Qt::endl;
    }
    // Cleared before settings goes out of scope.
    GlobalSettings = nullptr;
    return bench::exitStatus();
}

} // namespace

int main(int argc, char **argv)
{
    bench::preferOffscreen();
    QApplication app(argc, argv);
    DateFormats::apply();
    const QStringList args = app.arguments();
    // At least a mode and a folder are needed; otherwise usage is printed and status 2 returned.
    if (args.size() < 3) {
        out() << "usage: bench_million generate|detail|analysis|statement FOLDER [CUSTOMERS|RUNS]" << Qt::endl;
        return 2;
    }
    const QString mode = args.at(1);
    const QString folder = QDir(args.at(2)).absolutePath();
    if (mode == QStringLiteral("generate"))
        return generate(folder, args.size() > 3 ? args.at(3).toInt() : 200);
    // Only the window modes set the program folder, so TDemoDM opens the kqrDemo.mdb that generate
    // put in FOLDER. Runs defaults to 3.
    ProgramFolder::setPath(folder);
    return runWindow(mode, args.size() > 3 ? args.at(3).toInt() : 3);
}
