// How long the print with preview (F6) takes for a 1,000-line slip at five
// lines a page (200 pages) on the 58 mm template with the picture: the whole
// action (stamp, page keys and print tables, read and lay out the report,
// preview written into a PDF file), and each step of it on its own; the
// write transaction ends once the tables are read back, before the layout.
#include "BenchPrompts.h"
#include "BenchSlip.h"
#include "BenchTiming.h"
#include "core/CoreHandlers.h"
#include "core/DataMod.h"
#include "core/Global.h"
#include "core/MainWindow.h"
#include "core/Rights.h"
#include "platform/Clock.h"
#include "platform/PreparedReport.h"
#include "platform/Report.h"
#include "sales/SalesHandlers.h"
#include "sales/SlipKeeper.h"
#include "sales/SlipPrintTables.h"
#include "sales/SlipPrinting.h"
#include "support/RecordingReportOutput.h"
#include "support/ScriptedPrompts.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QTextStream>

namespace {

// With LinesPerPage set to 5 below, Lines / 5 = 200 header rows are expected.
constexpr int Lines = 1000;
constexpr int Runs = 7;
const QString SlipNumber = QStringLiteral("20261212000001");

QString seconds(double s) { return QString::number(s, 'f', 3) + QStringLiteral(" s"); }

} // namespace

int main(int argc, char **argv)
{
    bench::preferOffscreen();
    QApplication app(argc, argv);
    QTextStream out(stdout);

    TestDataModule data(QStringLiteral("Quendel"));
    Clock::setNow(QDateTime(QDate(2026, 12, 12), QTime(14, 5, 9)));
    GlobalSettings = new TGlobal;
    // Only the 58 mm template is copied, and the step loop below loads it by this name.
    copyShippedTemplates(data.folder(), {QStringLiteral("sdg4em.html")});
    // A 120 × 120 black JPG is written to the data folder, so PrintPicture names a real file for
    // the picture path.
    QImage picture(120, 120, QImage::Format_RGB32);
    picture.fill(Qt::black);
    picture.save(data.folder() + QStringLiteral("picture.jpg"), "JPG");
    GlobalSettings->PrintPicture = data.folder() + QStringLiteral("picture.jpg");
    GlobalSettings->PrintQrCode = QStringLiteral("是");
    GlobalSettings->PaperType = QStringLiteral("4");
    GlobalSettings->LinesPerPage = QStringLiteral("5");
    GlobalSettings->AmountDecimals = QStringLiteral("2");
    GlobalSettings->CompanyName = QStringLiteral("康宁大药房");
    ScriptedPrompts prompts;
    RecordingReportOutput output;
    // The scratch slip is filled before the window opens its lines.
    bench::fillScratchSlip(Lines, SlipNumber);

    {
        TFormmain w(ProgramKind::Desk);
        installCoreHandlers(w);
        installSalesHandlers(w);
        w.bindGrids();
        w.Memo2->setPlainText(RightAll);
        w.Edit1->setText(QStringLiteral("2026-12-12"));
        w.Edit2->setText(SlipNumber);
        w.Edit3->setText(QStringLiteral("张三丰"));
        w.Edit37->setText(QStringLiteral("0"));
        w.Edit38->setText(QStringLiteral("0"));
        w.openSlipLines();
        Report &report = *w.rmkdst;

        // Each F6 run leaves one preview run in output.
        const bench::Timings whole = bench::timeRuns(Runs, [&w] { SlipPrinting::of(w)->N3Click(); });
        // Counted right away: the step loop and the prints below add more output runs, so this
        // count and pdf refer only to the N3Click runs.
        const int previews = int(output.runs().size());
        const QString pdf = output.runs().isEmpty() ? QString() : output.runs().last().pdf;

        // The same steps in the handler's order, each timed, in the same runs.
        bench::Timings stamp, fill, prepare, preview, steps, ready;
        for (int run = 0; run < Runs; ++run) {
            QElapsedTimer all, step;
            all.start();
            // Only the stamp and fill steps run inside the write transaction. The commit happens
            // when the lambda returns, after fill has been recorded and before the prepare step
            // starts, so its time appears in ready and steps but in no single step.
            inWriteTransaction([&] {
                step.start();
                SlipKeeper::of(w)->stampHeader(SlipTime::Omitted);
                w.openSlipLines();
                stamp.add(bench::secondsOf(step));
                step.start();
                SlipPrintTables::of(w)->fill(SlipPrintPath::Preview);
                report.fetch();
                fill.add(bench::secondsOf(step));
            });
            step.start();
            report.loadFromFile(QStringLiteral("report/sdg4em.html"));
            report.prepare();
            prepare.add(bench::secondsOf(step));
            // ready stops before the preview, giving the time from the click until the pages are
            // laid out.
            ready.add(bench::secondsOf(all));
            step.start();
            report.showPreview();
            preview.add(bench::secondsOf(step));
            // steps covers the whole pass and is the 100 % base for the lines below.
            steps.add(bench::secondsOf(all));
        }
        // readData is timed after the loop on the last loaded template, and it is printed as a
        // part of prepare.
        const bench::Timings read = bench::timeRuns(Runs, [&report] { report.readData(); });
        // The dialog is turned off only now, after all the previews, so that the prints below run
        // unattended.
        report.setShowPrintDialog(false);
        const bench::Timings print = bench::timeRuns(Runs, [&report] { report.print(); });

        const int headers = data.scalar(QStringLiteral("select count(*) from tb_khb")).toInt();
        // The page count is read after the prints, from whatever the report last prepared.
        const int pages = report.prepared() ? report.prepared()->pageCount() : 0;
        bench::expect(previews == Runs && QFileInfo(pdf).size() > 0,
                      QStringLiteral("%1 previews written of %2").arg(previews).arg(Runs));
        // Each of the 200 header rows needs at least one page, so pages may exceed headers but not
        // fall below.
        bench::expect(headers == Lines / 5 && pages >= headers,
                      QStringLiteral("%1 header rows, %2 pages").arg(headers).arg(pages));
        out << "slip lines: " << Lines << ", LinesPerPage 5, header rows: " << headers << ", pages: " << pages
            << ", PDF: " << QFileInfo(pdf).size() << " bytes, runs: " << Runs << "\n";
        out << "F6 (N3Click: stamp, fill, prepare, preview into PDF): " << whole.summary() << "\n";
        const double total = steps.median();
        // Each percentage is one step's median over the median of the whole pass, for example 0.5
        // s of 2.0 s → 25 %. Medians of parts need not add up to 100 %.
        auto line = [&out, total](const char *what, const bench::Timings &timing) {
            out << "  " << what << ": median " << seconds(timing.median()) << " ("
                << QString::number(100.0 * timing.median() / total, 'f', 0) << " %)\n";
        };
        out << "the same steps timed one by one: median " << seconds(total) << "\n";
        line("stamp the lines, reopen the lines list", stamp);
        line("page keys and print tables, read back (the write transaction ends here)", fill);
        line("load the template, fill it, lay out the pages (after the commit)", prepare);
        out << "    of which reading the print tables: median " << seconds(read.median()) << "\n";
        line("preview written into a PDF file", preview);
        out << "from the click to the preview's pages being ready: median " << seconds(ready.median()) << "\n";
        out << "(a print to PDF without preview, for comparison: median " << seconds(print.median()) << ")\n";
        bench::expectOnly(prompts);
        out.flush();
    }
    // The window is gone when its block closes, so only then are the settings it read deleted.
    delete GlobalSettings;
    GlobalSettings = nullptr;
    return bench::exitStatus();
}
