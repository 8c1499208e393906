// How long the slip actions take on a database with 20,000 stored slips of
// 5 lines each (100,000 stored lines), 200 slips a day over 100 days up to
// today: a new slip (F5), saving a 10-line slip (save-only, F7, which starts
// the next new slip too) and one step back onto a stored slip. Run once
// with the indexes on the slip number of the stored lines and headers, and
// once without them.
#include "core/CoreHandlers.h"
#include "core/DataMod.h"
#include "core/Global.h"
#include "core/MainWindow.h"
#include "core/Rights.h"
#include "platform/Clock.h"
#include "sales/SalesHandlers.h"
#include "sales/SlipKeeper.h"
#include "support/ScriptedPrompts.h"
#include "support/TestDatabase.h"

#include "BenchPrompts.h"
#include "BenchTiming.h"

#include <QApplication>
#include <QTextStream>
#include <functional>

namespace {

// 100 days × 200 slips = 20,000 headers, and × 5 = 100,000 stored lines.
constexpr int Days = 100;
constexpr int SlipsPerDay = 200;
constexpr int LinesPerSlip = 5;
constexpr int LinesSaved = 10;
// With 21 runs the median is the 11th value, and the save check below expects 2 × 21 = 42 new
// slips.
constexpr int Runs = 21;
const QDate Today(2026, 12, 12);

void fillStoredSlips()
{
    inWriteTransaction([] {
        Query *lines = DemoDM->qin;
        lines->setSql(QStringLiteral(
            "insert into x_djmxb(iid,djh,khmc,khzjh,khdh,khdz,drq,jsr,spmc,spzjh,xhgg,dw,dj,sl,je,bz,ywy,zkhje,zhdj,"
            "sgdh,skfs,zbh,sj,zdjh) values(:iid,:djh,'张三丰','ZSF','13800138000','',:drq,'王收银',:spmc,'','','瓶',"
            "2.5,2,5,'','李业务',5,2.5,:sgdh,'微信','A3',:sj,'')"));
        Query *headers = DemoDM->qup;
        headers->setSql(QStringLiteral(
            "insert into x_djhzb(djh,khmc,khzjh,khdh,khdz,drq,jsr,zsl,zje,ywy,zkhje,skfs,sgdh,bzsm,ssje,zlje,zbh) "
            "values(:djh,'张三丰','ZSF','13800138000','',:drq,'王收银',10,25,'李业务',25,'微信',:sgdh,'少冰',30,5,'A3')"));
        int iid = 0;
        // Days count down so the dates ascend from Today − 99 to Today, and iid rises with the
        // date.
        for (int day = Days - 1; day >= 0; --day) {
            const QDate date = Today.addDays(-day);
            for (int slip = 1; slip <= SlipsPerDay; ++slip) {
                // For example, slip 7 on the last day gets number 20261212000007 and queue "007".
                const QString number = date.toString(QStringLiteral("yyyyMMdd")) +
                                       QString::number(slip).rightJustified(6, QLatin1Char('0'));
                const QString queue = QString::number(slip).rightJustified(3, QLatin1Char('0'));
                for (int line = 0; line < LinesPerSlip; ++line) {
                    lines->setParam(QStringLiteral("iid"), ++iid);
                    lines->setParam(QStringLiteral("djh"), number);
                    lines->setParam(QStringLiteral("drq"), date);
                    lines->setParam(QStringLiteral("spmc"), QStringLiteral("商品%1").arg(line));
                    lines->setParam(QStringLiteral("sgdh"), queue);
                    lines->setParam(QStringLiteral("sj"), date.toString(QStringLiteral("yyyy-MM-dd")) +
                                                              QStringLiteral(" 12:00:00"));
                    lines->execSql();
                }
                headers->setParam(QStringLiteral("djh"), number);
                headers->setParam(QStringLiteral("drq"), date);
                headers->setParam(QStringLiteral("sgdh"), queue);
                headers->execSql();
            }
        }
        // The stored lines came through the scratch table, whose ids they took.
        Query *sequence = DemoDM->qup;
        // This sqlite_sequence row makes AUTOINCREMENT on x_djmxlsb continue after the last stored
        // iid (100,000), so new scratch lines cannot reuse a stored id. qup is free for this
        // because the header inserts are done.
        sequence->setSql(QStringLiteral("insert into sqlite_sequence(name,seq) values('x_djmxlsb', :seq)"));
        sequence->setParam(QStringLiteral("seq"), iid);
        sequence->execSql();
    });
}

// Each click of BitBtn5 adds one line from Edit7 to Edit9, so count clicks add count lines with
// the names 可乐0, 可乐1 and so on.
void addLines(TFormmain &w, int count)
{
    for (int line = 0; line < count; ++line) {
        w.Edit7->setText(QStringLiteral("可乐%1").arg(line));
        w.Edit8->setText(QStringLiteral("12.5"));
        w.Edit9->setText(QStringLiteral("3"));
        w.BitBtn5->click();
    }
}

// Converts seconds to milliseconds with one decimal, for example 0.01234 → "12.3 ms".
QString ms(double s) { return QString::number(s * 1000, 'f', 1) + QStringLiteral(" ms"); }

// Times action Runs times, each after prepare; median and worst.
QString timed(const std::function<void()> &prepare, const std::function<void()> &action)
{
    // The returned text reads "median …, worst …" over the timed actions only.
    const bench::Timings t = bench::timeRuns(Runs, action, prepare);
    return QStringLiteral("median %1, worst %2").arg(ms(t.median()), ms(t.worst()));
}

int storedSlips(TestDataModule &data) { return data.scalar(QStringLiteral("select count(*) from x_djhzb")).toInt(); }

// The slip shown is a stored one.
void expectStoredSlipShown(TFormmain &w, TestDataModule &data, const char *step)
{
    const int stored = data.scalar(QStringLiteral("select count(*) from x_djhzb where djh= :djh"),
                                   {{QStringLiteral("djh"), w.Edit2->text()}})
                           .toInt();
    bench::expect(stored == 1, QStringLiteral("%1 shows no stored slip: \"%2\"").arg(QLatin1String(step), w.Edit2->text()));
}

void measure(TFormmain &w, TestDataModule &data, QTextStream &out)
{
    SlipKeeper *keeper = SlipKeeper::of(w);
    // The count is taken at the start of each pass, so the check also holds on the second pass,
    // which starts with 42 more slips.
    const int before = storedSlips(data);
    auto nothing = [] {};
    // F5 has nothing prepared, so each run times only the start of a new slip.
    out << "  new slip (F5):                " << timed(nothing, [keeper] { keeper->N2Click(); }) << "\n";
    // Each F7 run first gets 10 new lines, untimed, then saves them, so it stores one slip per
    // run.
    out << "  save a " << LinesSaved << "-line slip (F7):     "
        << timed([&w] { addLines(w, LinesSaved); }, [keeper] { keeper->N4Click(); }) << "\n";
    // Here storeSlip alone is timed after an untimed new slip and 10 lines, which adds one more
    // stored slip per run.
    out << "    of which storing the slip:  "
        << timed([&w, keeper] {
               keeper->N2Click();
               addLines(w, LinesSaved);
           },
                 [keeper] { keeper->storeSlip(); })
        << "\n";
    // 21 F7 saves and 21 storeSlip calls give 42. A run that stored nothing, or a F5 that stored a
    // slip, would break the count.
    bench::expect(storedSlips(data) == before + 2 * Runs,
                  QStringLiteral("%1 slips stored of %2").arg(storedSlips(data) - before).arg(2 * Runs));
    // Each run starts a new slip, untimed, then takes one step back, which must land on a stored
    // slip.
    out << "  one step back (前一条记录):   "
        << timed([keeper] { keeper->N2Click(); }, [keeper] { keeper->BitBtn44Click(); }) << "\n";
    expectStoredSlipShown(w, data, "前一条记录");
    out << "  one step back (前一张单据):   "
        << timed([keeper] { keeper->N2Click(); }, [keeper] { keeper->BitBtn10Click(); }) << "\n";
    expectStoredSlipShown(w, data, "前一张单据");
    out.flush();
}

} // namespace

int main(int argc, char **argv)
{
    bench::preferOffscreen();
    QApplication app(argc, argv);
    QTextStream out(stdout);

    TestDataModule data(QStringLiteral("Quendel"));
    Clock::setNow(QDateTime(Today, QTime(14, 5, 9)));
    GlobalSettings = new TGlobal;
    // Both settings are fixed before the window is built, so both passes run with the same values.
    GlobalSettings->PrintOnSaveOnly = QStringLiteral("否");
    GlobalSettings->AmountDecimals = QStringLiteral("0");
    ScriptedPrompts prompts;
    fillStoredSlips();

    {
        TFormmain w(ProgramKind::Desk);
        installCoreHandlers(w);
        installSalesHandlers(w);
        w.bindGrids();
        w.Memo2->setPlainText(RightAll);
        out << "stored lines: " << data.scalar(QStringLiteral("select count(*) from x_djmxb")).toInt()
            << ", stored headers: " << data.scalar(QStringLiteral("select count(*) from x_djhzb")).toInt()
            << ", today's slips: " << SlipsPerDay << ", runs: " << Runs << "\n";
        out << "with the indexes on djh:\n";
        measure(w, data, out);
        // Both djh indexes are dropped between the passes, so the second pass repeats the same
        // actions without them on the now larger database.
        data.exec(QStringLiteral("drop index x_djmxb_djh"));
        data.exec(QStringLiteral("drop index x_djhzb_djh"));
        out << "without them:\n";
        measure(w, data, out);
        bench::expectOnly(prompts);
    }
    delete GlobalSettings;
    GlobalSettings = nullptr;
    return bench::exitStatus();
}
