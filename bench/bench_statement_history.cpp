// How long a statement of 10,000 lines takes to save into the history and to
// put into the print tables, through the statement window's buttons: the
// save with its progress bar, the print of the built statement and the print
// of the saved one. The report's layout and PDF output are timed apart.
// Half the sales lines carry a code too wide for its column at 7 pt.
// Meanwhile a second connection inserts every 100 ms, as the other program
// would, and reports its longest wait during the saves and the prints.
// BENCH_LINES and BENCH_RUNS in the environment change the size and the runs.
#include "BenchPrompts.h"
#include "BenchTiming.h"
#include "OtherProgram.h"
#include "accounts/StatementHistory.h"
#include "accounts/StatementPrint.h"
#include "accounts/cwskgl.h"
#include "core/DataMod.h"
#include "core/Global.h"
#include "core/SqliteStatement.h"
#include "platform/Clock.h"
#include "platform/DateFormats.h"
#include "platform/PreparedReport.h"
#include "platform/Report.h"
#include "platform/ReportPageView.h"
#include "platform/ReportPreviewWindow.h"
#include "support/RecordingReportOutput.h"
#include "support/ScriptedPrompts.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTextStream>
#include <functional>

namespace {

// BENCH_LINES sets the statement's size, 10000 when unset; a value that is set but not a number
// gives 0, and then no lines are stored at all.
const int Lines = qEnvironmentVariableIsSet("BENCH_LINES") ? qEnvironmentVariableIntValue("BENCH_LINES") : 10000;
// With 0 runs, no timing is added and the expected prompt list is empty.
const int Runs = qEnvironmentVariableIsSet("BENCH_RUNS") ? qEnvironmentVariableIntValue("BENCH_RUNS") : 5;
const QString Customer = QStringLiteral("张三");
const QDate Start(2023, 1, 1);
const QDate End(2024, 3, 31);

// Codes as a pharmacy keeps them: short ones of its own, 13-digit barcodes,
// and, too wide for the code column at its size, cartons' GTIN-14 and
// approval numbers.
QString goodsCode(int row)
{
    // The 300 goods repeat; row % 4 picks the code's form. For example, row 6 gives goods 6 and
    // case 2, "16901234" + "000006", which is 14 digits; row 5 gives case 1, 7 + 6 = 13 digits.
    const int goods = row % 300;
    switch (row % 4) {
    case 0:
        return QStringLiteral("SP%1").arg(goods);
    case 1:
        return QStringLiteral("6901234%1").arg(goods, 6, 10, QLatin1Char('0'));
    case 2:
        return QStringLiteral("16901234%1").arg(goods, 6, 10, QLatin1Char('0'));
    default:
        return QStringLiteral("国药准字H2020%1").arg(goods, 4, 10, QLatin1Char('0'));
    }
}

// A built statement in the scratch tables: an opening row, then sales lines
// with a receipt every tenth line and a subtotal every hundredth, a total.
void storeBuiltStatement()
{
    // All the lines and the summary row go in under one write transaction and commit together.
    inWriteTransaction([] {
        QSqlQuery line(QSqlDatabase::database(TDemoDM::connectionName()));
        line.prepare(QStringLiteral(
            "insert into x_cwmxb(khbh,khmc,drq,strdrq,djh,spmc,xhgg,dw,sl,dj,je,yfkje,qkje,bzsm,ksrq,jsrq,pxdrq) "
            "values(:khbh,:khmc,:drq,:strdrq,:djh,:spmc,:xhgg,:dw,:sl,:dj,:je,:yfkje,:qkje,:bzsm,:ksrq,:jsrq,:pxdrq)"));
        // Inclusive count of days in the period: 365 for 2023 plus 31 + 29 + 31 gives daysTo 455,
        // so 456.
        const int days = int(Start.daysTo(End)) + 1;
        for (int row = 0; row < Lines; ++row) {
            // Each row takes the first kind that fits, in the order total, subtotal, receipt,
            // sale. Row 9 is a receipt, row 99 a subtotal rather than a receipt, and with 10000
            // lines row 9999 is the total rather than a subtotal. Row 0 is the opening row and
            // never a sale.
            const bool opening = row == 0;
            const bool total = row == Lines - 1;
            const bool subtotal = !total && row % 100 == 99;
            const bool receipt = !subtotal && row % 10 == 9;
            const bool sale = !opening && !total && !subtotal && !receipt;
            // Rows spread evenly over the period: row 9999 gives 9999 × 456 / 10000 = 455, the
            // period's last day. The multiplication is done in qint64 so that large BENCH_LINES
            // values cannot overflow int.
            const QDate day = Start.addDays(qint64(row) * days / Lines);
            const QString dayText = day.toString(QStringLiteral("yyyy-MM-dd"));
            line.bindValue(QStringLiteral(":khbh"), Customer);
            line.bindValue(QStringLiteral(":khmc"), Customer);
            // Opening, subtotal and total rows have no date; strdrq carries their label instead.
            line.bindValue(QStringLiteral(":drq"), sale || receipt ? QVariant(dayText) : QVariant());
            line.bindValue(QStringLiteral(":strdrq"), opening    ? QStringLiteral("上期余额(欠款)")
                                                      : total    ? QStringLiteral("总计")
                                                      : subtotal ? QStringLiteral("小计")
                                                                 : dayText);
            // The system's slip numbers: the day and six digits.
            line.bindValue(QStringLiteral(":djh"), sale ? day.toString(QStringLiteral("yyyyMMdd")) +
                                                               QStringLiteral("%1").arg(row, 6, 10, QLatin1Char('0'))
                                                         : QString(""));
            line.bindValue(QStringLiteral(":spmc"), sale ? QStringLiteral("商品%1").arg(row % 300) : QString(""));
            line.bindValue(QStringLiteral(":xhgg"), sale ? goodsCode(row) : QString(""));
            line.bindValue(QStringLiteral(":dw"), sale ? QStringLiteral("盒") : QString(""));
            line.bindValue(QStringLiteral(":sl"), sale ? QVariant(2.0) : QVariant());
            line.bindValue(QStringLiteral(":dj"), sale ? QVariant(12.5) : QVariant());
            // A sale amounts to 2 × 12.5 = 25; receipts have no amount; label rows carry 1000.
            line.bindValue(QStringLiteral(":je"), sale ? QVariant(25.0) : receipt ? QVariant() : QVariant(1000.0));
            // Every row that is not a sale carries 200/3, a value with no exact decimal form.
            line.bindValue(QStringLiteral(":yfkje"), receipt || !sale ? QVariant(200.0 / 3) : QVariant());
            // Only the opening and total rows carry an outstanding balance.
            line.bindValue(QStringLiteral(":qkje"), opening || total ? QVariant(1234.567) : QVariant());
            line.bindValue(QStringLiteral(":bzsm"), receipt ? QStringLiteral("收款") : QString(""));
            line.bindValue(QStringLiteral(":ksrq"), Start.toString(QStringLiteral("yyyy-MM-dd")));
            line.bindValue(QStringLiteral(":jsrq"), End.toString(QStringLiteral("yyyy-MM-dd")));
            // Every row, label rows included, gets its computed day here.
            line.bindValue(QStringLiteral(":pxdrq"), dayText);
            line.exec();
        }
        // One summary row for the same customer and period, in the same transaction as the lines.
        QSqlQuery summary(QSqlDatabase::database(TDemoDM::connectionName()));
        summary.exec(QStringLiteral(
            "insert into x_cwhzb(khbh,khmc,lxr,lxdh,czhm,ksrq,jsrq,sqje,bqxsje,bqfkje,bqjyje,dzrq,zdr,zdjh,bzsm) "
            "values('张三','张三','','13800000000','','2023-01-01','2024-03-31',500,200000,180000,20500,"
            "'2024-04-02','王会计','','')"));
    });
}

// Runs the step once and returns its wall-clock seconds.
double timed(const std::function<void()> &step)
{
    QElapsedTimer timer;
    timer.start();
    step();
    return bench::secondsOf(timer);
}

} // namespace

int main(int argc, char **argv)
{
    bench::preferOffscreen();
    QApplication app(argc, argv);
    QTextStream out(stdout);

    TestDataModule data;
    ScriptedPrompts prompts;
    RecordingReportOutput output;
    // A fixed clock gives Clock::today() the same value in every run and every fill.
    Clock::setNow(QDateTime(QDate(2024, 4, 2), QTime(9, 30)));
    CurrentOperatorName = QStringLiteral("王会计");
    TGlobal settings;
    settings.CompanyName = QStringLiteral("康宁大药房");
    // Points at a local object; it is set back to nullptr before main returns.
    GlobalSettings = &settings;
    QDir(data.folder()).mkpath(QStringLiteral("report"));
    // The template goes to the same relative path under the data folder, where loadFromFile looks
    // for it by that name.
    QFile::copy(QStringLiteral(KQR_SOURCE_DIR "/resources/") + TFormcwskgl::StatementTemplate,
                data.folder() + TFormcwskgl::StatementTemplate);
    // Stored before the form exists, so its first display already sees the lines.
    storeBuiltStatement();

    TFormcwskgl form;
    form.show();
    form.showStatement(TFormcwskgl::DisplayOrder);
    form.Edit1->setText(Customer);
    form.Edit6->setText(DateFormats::formatDate(Start));
    form.Edit7->setText(DateFormats::formatDate(End));

    // These texts are the keys under which the other program's waits are gathered;
    // during(QString()) marks the stretches between timed work.
    const QString printingBuilt = QStringLiteral("打印 of the built statement");
    const QString printingSaved = QStringLiteral("打印 of a saved statement");
    const QString saving = QStringLiteral("保存对账数据");
    bench::OtherProgram other(TDemoDM::databasePath());
    // Counts of tb_mxb and tb_khb as "lines customers"; a complete print gives "10000 1" with the
    // default size.
    const auto printTableRows = [] {
        SqliteStatement rows(TDemoDM::connectionName(),
                             QStringLiteral("select (select count(*) from tb_mxb), (select count(*) from tb_khb)"));
        rows.next();
        return QStringLiteral("%1 %2").arg(rows.integer(0)).arg(rows.integer(1));
    };
    const QString wholeStatement = QStringLiteral("%1 1").arg(Lines);
    const auto expectPrinted = [&](const QString &print) {
        bench::expect(printTableRows() == wholeStatement,
                      print + QStringLiteral(": the print tables hold ") + printTableRows());
    };

    // First, in a program that has printed nothing yet, the click as the shop
    // sees it: the preview window up, its first page painted.
    bench::Timings shown;
    double peak = 0;
    // Taken before any click; the peak is reset in each run, so peakMemoryMiB covers only that
    // run's click.
    const double before = bench::memoryMiB("VmRSS");
    other.during(printingBuilt);
    for (int run = 0; run < Runs; ++run) {
        bench::resetPeakMemory();
        // Set up for the preview this click opens: the window is shown and its viewport grabbed,
        // so painting the first page falls inside the timed click.
        output.driveNextPreview([](ReportPreviewWindow &window) {
            window.show();
            window.pageView()->viewport()->grab();
        });
        shown.add(timed([&] { form.BitBtn17->click(); }));
        peak = std::max(peak, bench::peakMemoryMiB());
        expectPrinted(printingBuilt);
    }
    bench::Timings save, keyBuilt, fillBuilt, keySaved, fillSaved, layout, pdf, printBuilt, printSaved;
    // Each run saves once, then times the built print in steps and whole, then does the same for
    // the saved statement.
    for (int run = 0; run < Runs; ++run) {
        // One yes for the save's confirmation; the success message follows, and the check at the
        // end expects both, once per run.
        prompts.answerYes();
        other.during(saving);
        save.add(timed([&] { form.BitBtn3->click(); }));
        other.during(QString());
        // The template is loaded again before the steps are replayed by hand.
        form.RMsdg->loadFromFile(TFormcwskgl::StatementTemplate);
        // The print's steps as its click takes them: the write lock for the key alone.
        keyBuilt.add(timed([] { inWriteTransaction([] { StatementPrint::keyBuiltStatement(); }); }));
        // The fill and the fetch share one read transaction, as in the print itself.
        fillBuilt.add(timed([&] {
            inReadTransaction([&] {
                StatementPrint::fillBuiltStatement(Clock::today(), CurrentOperatorName);
                form.RMsdg->fetch();
            });
        }));
        // Layout and PDF output are timed apart, after the read transaction has ended.
        layout.add(timed([&] { form.RMsdg->prepare(); }));
        pdf.add(timed([&] { form.RMsdg->showPreview(); }));
        other.during(printingBuilt);
        printBuilt.add(timed([&] { form.BitBtn17->click(); }));
        expectPrinted(printingBuilt);
        other.during(QString());

        // The history tab; the statement is whatever row qckhzcx stands on at this point.
        form.pgc->setCurrentWidget(form.TabSheet2);
        const SavedStatement statement = SavedStatement::current(*DemoDM->qckhzcx);
        QString key;
        // The key is captured by reference and passed to the fill that follows.
        keySaved.add(timed([&] { inWriteTransaction([&] { key = StatementPrint::keySavedStatement(statement); }); }));
        fillSaved.add(timed([&] {
            inReadTransaction([&] {
                StatementHistory::showSavedLines();
                StatementPrint::fillSavedStatement(statement, key, *DemoDM->qckmxcx, Clock::today(),
                                                   CurrentOperatorName);
                form.RMsdg->fetch();
            });
        }));
        other.during(printingSaved);
        printSaved.add(timed([&] { form.BitBtn13->click(); }));
        expectPrinted(printingSaved);
        other.during(QString());
        // Back to the first tab with the built statement shown again, so every run starts from the
        // same screen.
        form.pgc->setCurrentWidget(form.TabSheet1);
        form.showStatement(TFormcwskgl::DisplayOrder);
    }
    // Stopped before the checks, so the counts below are final.
    other.stop();
    QStringList asked;
    // In order for each run: the confirmation question, then the success message.
    for (int run = 0; run < Runs; ++run)
        asked << QStringLiteral("您确定要保存当前的对账数据吗？") << QStringLiteral("数据保存成功，可以到历史对账查询里查询！");
    bench::expectOnly(prompts, asked);
    // The check demands exactly Lines rows after all the saves, not Runs × Lines.
    SqliteStatement savedLines(TDemoDM::connectionName(), QStringLiteral("select count(*) from x_cwmxb_bak"));
    savedLines.next();
    // With no prepared report, pages is 0 and the check below fails.
    const int pages = form.RMsdg->prepared() ? form.RMsdg->prepared()->pageCount() : 0;
    bench::expect(savedLines.integer(0) == Lines && pages > 0,
                  QStringLiteral("%1 lines saved, %2 pages laid out").arg(savedLines.integer(0)).arg(pages));
    bench::expect(other.refused() == 0, QStringLiteral("%1 inserts of the other program refused").arg(other.refused()));
    // Counts the recorded previews whose PDF file is not empty.
    int written = 0;
    for (const RecordingReportOutput::Run &run : output.runs())
        written += QFileInfo(run.pdf).size() > 0 ? 1 : 0;
    out << "statement lines: " << Lines << "; saved lines: " << savedLines.integer(0) << ", tb_mxb and tb_khb rows: "
        << printTableRows() << ", pages: " << pages << ", previews written to PDF: " << written << "\n";
    out << "save to history (保存对账数据, progress bar at every line): " << save.summary() << "\n";
    out << "built statement's print, write lock for the page key: " << keyBuilt.summary() << "\n";
    out << "  then tb_khb/tb_mxb filled and read back, no write lock: " << fillBuilt.summary() << "\n";
    out << "saved statement's print, write lock for the page key: " << keySaved.summary() << "\n";
    out << "  then its lines shown, tb_khb/tb_mxb filled and read back, no write lock: " << fillSaved.summary()
        << "\n";
    out << "report layout of the statement (prepare, after the commit): " << layout.summary() << "\n";
    out << "preview to PDF of the prepared report: " << pdf.summary() << "\n";
    out << "打印 of the built statement, whole (fill, layout, preview to PDF): " << printBuilt.summary() << "\n";
    out << "打印 of a saved statement, whole (fill, layout, preview to PDF): " << printSaved.summary() << "\n";
    out << "打印 of the built statement to the preview window's first page painted: " << shown.summary()
        << "; resident memory " << QString::number(before, 'f', 1) << " MiB before the first click, at most "
        << QString::number(peak, 'f', 1) << " MiB during it\n";
    out << "the other program, inserting every 100 ms: " << other.inserts() << " stored, " << other.refused()
        << " refused; its longest wait";
    // The first stretch is written after " during " and the others after ", during ".
    for (const QString &work : {saving, printingBuilt, printingSaved})
        out << (work == saving ? " during " : ", during ") << work << " "
            << QString::number(other.longestWait(work), 'f', 3) << " s (" << other.insertsDuring(work) << " inserts)";
    out << "; aim under 2 s\n";
    out.flush();
    // Cleared before settings, the object it points at, goes out of scope.
    GlobalSettings = nullptr;
    return bench::exitStatus();
}
