// How long an account statement build takes for one customer with 10,000
// slips of one to three lines over 24 months and 1,000 receipts: the build
// alone (progress to a sink that does nothing) and the statement window's
// build with its progress bar and grid.
#include "accounts/StatementBuilder.h"
#include "accounts/cwskgl.h"
#include "core/DataMod.h"
#include "core/DbValues.h"
#include "platform/Clock.h"
#include "platform/DateFormats.h"
#include "support/TestDatabase.h"

#include "BenchTiming.h"


#include <QApplication>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTextStream>

namespace {

// Start to End is 731 days (2024 has 29 February), and the 10,000 in-period slips fall on those
// days.
constexpr int Slips = 10000;
constexpr int Receipts = 1000;
constexpr int Runs = 5;
const QString Customer = QStringLiteral("张三");
const QDate Start(2022, 4, 1);
const QDate End(2024, 3, 31);

// Discarding progress keeps the first timing to the build alone, with no window work.
class NoProgress final : public StatementProgress {
public:
    void progress(int, int, int) override {}
};

// Each statement is prepared on the TDemoDM connection, so its inserts join the write transaction
// opened on that connection.
QSqlQuery prepared(const QString &sql)
{
    QSqlQuery q(QSqlDatabase::database(TDemoDM::connectionName()));
    q.prepare(sql);
    return q;
}

// Returns the number of slip lines stored.
int storeSlipsAndReceipts()
{
    // A fixed seed gives the same slips, amounts and dates every run.
    QRandomGenerator random(21);
    const int days = int(Start.daysTo(End)) + 1;
    int lines = 0;
    inWriteTransaction([&] {
        QSqlQuery header = prepared(QStringLiteral(
            "insert into x_djhzb(djh,khmc,drq,zje,zkhje) values(:djh,:khmc,:drq,:zje,:zkhje)"));
        QSqlQuery line = prepared(QStringLiteral(
            "insert into x_djmxb(djh,khmc,drq,spmc,spzjh,dw,sl,zhdj,zkhje,bz) "
            "values(:djh,:khmc,:drq,:spmc,:spzjh,:dw,:sl,:zhdj,:zkhje,:bz)"));
        // The customer's slips in the period, and some before it for the opening balance.
        for (int slip = 0; slip < Slips + 200; ++slip) {
            // Slips past the first 10,000 fall 1 to 300 days before Start, outside the period, and
            // their number ends in the loop index, which keeps every number unique.
            const QDate day = slip < Slips ? Start.addDays(random.bounded(days)) : Start.addDays(-1 - random.bounded(300));
            const QString number = day.toString(QStringLiteral("yyyyMMdd")) + QString::number(slip).rightJustified(6, u'0');
            double total = 0;
            // Each slip has one to three lines, each with a quantity from 1 to 5 and a price from
            // 0.00 to 99.99.
            const int count = 1 + random.bounded(3);
            for (int l = 0; l < count; ++l) {
                const double quantity = 1 + random.bounded(5);
                const double price = double(random.bounded(10000)) / 100;
                line.bindValue(QStringLiteral(":djh"), number);
                line.bindValue(QStringLiteral(":khmc"), Customer);
                line.bindValue(QStringLiteral(":drq"), DbValues::day(day));
                line.bindValue(QStringLiteral(":spmc"), QStringLiteral("商品%1").arg(random.bounded(500)));
                line.bindValue(QStringLiteral(":spzjh"), QStringLiteral("SP"));
                line.bindValue(QStringLiteral(":dw"), QStringLiteral("盒"));
                line.bindValue(QStringLiteral(":sl"), quantity);
                line.bindValue(QStringLiteral(":zhdj"), price);
                // A line's amount is quantity × price, and the header's zje and zkhje both hold
                // the sum of its lines.
                line.bindValue(QStringLiteral(":zkhje"), quantity * price);
                line.bindValue(QStringLiteral(":bz"), QString());
                line.exec();
                total += quantity * price;
                // Only lines of in-period slips are counted, and this is the figure returned and
                // compared below.
                if (slip < Slips)
                    ++lines;
            }
            header.bindValue(QStringLiteral(":djh"), number);
            header.bindValue(QStringLiteral(":khmc"), Customer);
            header.bindValue(QStringLiteral(":drq"), DbValues::day(day));
            header.bindValue(QStringLiteral(":zje"), total);
            header.bindValue(QStringLiteral(":zkhje"), total);
            header.exec();
        }
        QSqlQuery receipt = prepared(QStringLiteral(
            "insert into x_hkb(zddh,sddh,qkdh,zy,hkje,djrq,czy,lxdh,khmc,bz) "
            "values(:zddh,'','',:zy,:hkje,:djrq,'001','',:khmc,'应收款')"));
        for (int r = 0; r < Receipts; ++r) {
            const QDate day = Start.addDays(random.bounded(days));
            // For example, r = 0 on 2022-04-01 gives HK22040100100001, and the amounts run from
            // 0.00 to 4,999.99.
            receipt.bindValue(QStringLiteral(":zddh"), QStringLiteral("HK") + day.toString(QStringLiteral("yyMMdd")) +
                                                           QStringLiteral("001") +
                                                           QString::number(r + 1).rightJustified(5, u'0'));
            receipt.bindValue(QStringLiteral(":zy"), QStringLiteral("货款"));
            receipt.bindValue(QStringLiteral(":hkje"), double(random.bounded(500000)) / 100);
            receipt.bindValue(QStringLiteral(":djrq"), DbValues::day(day));
            receipt.bindValue(QStringLiteral(":khmc"), Customer);
            receipt.exec();
        }
    });
    return lines;
}

} // namespace

int main(int argc, char **argv)
{
    bench::preferOffscreen();
    QApplication app(argc, argv);
    QTextStream out(stdout);
    DateFormats::apply();
    // Today is set two days after End, so the period lies wholly in the past.
    Clock::setNow(QDateTime(End.addDays(2), QTime(9, 0)));

    TestDataModule database;
    const int lines = storeSlipsAndReceipts();
    const StatementRequest request{Customer, DateFormats::formatDate(Start), DateFormats::formatDate(End),
                                   Clock::today(), QStringLiteral("王会计")};

    NoProgress none;
    // A new builder is made for each run, all sharing the same sink and request.
    const QString builderTime = bench::timeRuns(Runs, [&] { StatementBuilder(none).build(request); }).summary();
    QSqlQuery count(QSqlDatabase::database(TDemoDM::connectionName()));
    // The rows are counted once, after the timed builds. The check at the end compares against
    // this value and does not count again after the window's builds.
    count.exec(QStringLiteral("select count(*) from x_cwmxb"));
    count.next();
    out << "slips: " << Slips << ", slip lines: " << lines << ", receipts: " << Receipts
        << ", statement rows: " << count.value(0).toInt() << "\n";
    out << "StatementBuilder::build: " << builderTime << "\n";

    TFormcwskgl form;
    form.show();
    // The window gets the same customer and date texts as the request, so it builds the same
    // statement.
    form.Edit1->setText(request.customer);
    form.Edit2->setText(request.startText);
    form.Edit3->setText(request.endText);
    out << "statement window build (BitBtn1, progress bar, grid): "
        << bench::timeRuns(Runs, [&] { form.BitBtn1->click(); }).summary() << "\n";
    const int shown = DemoDM->qcwhzbd->recordCount();
    out << "rows shown: " << shown << "\n";
    // The window must show as many rows as the count taken after the plain builds, and more rows
    // than in-period slip lines.
    bench::expect(shown == count.value(0).toInt() && shown > lines,
                  QStringLiteral("%1 rows shown of a statement of %2 rows").arg(shown).arg(count.value(0).toInt()));
    return bench::exitStatus();
}
