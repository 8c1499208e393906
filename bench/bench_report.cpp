// How long the slip report takes for 200 header rows of 5 detail rows each
// (a 1,000-line slip at five lines per page): prepare from the print tables,
// and print to a PDF file.
#include "core/DataMod.h"
#include "core/ReportDatasets.h"
#include "platform/PreparedReport.h"
#include "platform/Report.h"
#include "support/RecordingReportOutput.h"
#include "support/TestDatabase.h"

#include "BenchTiming.h"

#include <QApplication>
#include <QFileInfo>
#include <QTextStream>

namespace {

// 200 pages × 5 lines = 1,000 detail rows, one header row per page.
constexpr int Pages = 200;
constexpr int LinesPerPage = 5;
constexpr int Runs = 5;

void fillPrintTables()
{
    // Every row of both tables carries this one slip number, so the page key is the only thing
    // that tells the pages apart.
    const QString slip = QStringLiteral("20261212000001");
    inWriteTransaction([&slip] {
        Query *q = DemoDM->qin;
        q->setSql(QStringLiteral(
            "insert into tb_mxb(djh,khmc,khzjh,khdh,khdz,drq,jsr,spmc,spzjh,xhgg,dw,dj,sl,je,jedx,bz,zdjh,zkhje,skfs,ixh,zhdj) "
            " values(:djh,:khmc,'',:khdh,'',:drq,:jsr,:spmc,'','','盒','2.50','1','2.50','贰元伍角整','',:zdjh,'2.50','现金',:ixh,'2.50')"));
        for (int line = 1; line <= Pages * LinesPerPage; ++line) {
            q->setParam(QStringLiteral("djh"), slip);
            q->setParam(QStringLiteral("khmc"), QStringLiteral("张三丰"));
            q->setParam(QStringLiteral("khdh"), QStringLiteral("13800138000"));
            q->setParam(QStringLiteral("drq"), QStringLiteral("2026-12-12"));
            q->setParam(QStringLiteral("jsr"), QStringLiteral("王收银"));
            q->setParam(QStringLiteral("spmc"), QStringLiteral("商品%1").arg(line, 4, 10, QLatin1Char('0')));
            q->setParam(QStringLiteral("zdjh"), QStringLiteral("%1_%2").arg(slip).arg((line - 1) / LinesPerPage + 1));
            q->setParam(QStringLiteral("ixh"), line);
            q->execSql();
        }
        q->setSql(QStringLiteral(
            "insert into tb_khb(khmc,khdh,khdz,gsmc,jsr,drq,djh,gsdh,gsdz,jedx,zdjh,zje,zsl,ywy,sgdh,zkhje,skje,zlje,skfs,zjs,bzsm,zbh) "
            " values('客户名称:张三丰','客户电话:13800138000','','康宁大药房','王收银','2026-12-12 14:05:09',:djh,"
            "'0571-88886666','杭州市河西路8号','贰仟伍佰元整',:zdjh,'2500.00','1000','李业务','007','2500.00','2500.00',"
            "'0.00','现金',1000,'备注:少冰','桌号:A3')"));
        // One header row per page carries the same key as that page's five detail rows, and both
        // loops run inside one write transaction.
        for (int page = 1; page <= Pages; ++page) {
            q->setParam(QStringLiteral("djh"), slip);
            q->setParam(QStringLiteral("zdjh"), QStringLiteral("%1_%2").arg(slip).arg(page));
            q->execSql();
        }
    });
}

// Formats to three decimals, for example 0.12345 → "0.123 s".
QString seconds(double s) { return QString::number(s, 'f', 3) + QStringLiteral(" s"); }

} // namespace

int main(int argc, char **argv)
{
    bench::preferOffscreen();
    QApplication app(argc, argv);
    QTextStream out(stdout);

    TestDataModule data;
    // The template is copied into the test data folder before loadFromFile looks for it under
    // report/.
    copyShippedTemplates(data.folder(), {QStringLiteral("sdg4.html")});
    fillPrintTables();

    Report report;
    // The report reads from the TDemoDM queries qkh and qdd under the dataset names qkhdb_s and
    // qdddb_s.
    report.setDataSource(std::make_shared<ReportDatasets>(&TDemoDM::qkh, &TDemoDM::qdd, QStringLiteral("qkhdb_s"),
                                                          QStringLiteral("qdddb_s")));
    // A template that fails to load ends the benchmark with status 1 before any timing starts.
    if (!report.loadFromFile(QStringLiteral("report/sdg4"))) {
        out << "bench_report: report/sdg4.html is missing\n";
        return 1;
    }
    // With the dialog off, each print run goes straight to output with no waiting.
    report.setShowPrintDialog(false);
    // The output exists before the first print, so it records every one of the Runs prints and the
    // PDF path of each.
    RecordingReportOutput output;

    // readData is timed on its own, and the prepare series below includes reading again, so "of
    // which" compares the two medians.
    const bench::Timings read = bench::timeRuns(Runs, [&] { report.readData(); });
    const bench::Timings prepare = bench::timeRuns(Runs, [&] { report.prepare(); });
    // The page count comes from the last prepare and is 0 when nothing has been prepared.
    const int pages = report.prepared() ? report.prepared()->pageCount() : 0;
    bench::expect(pages == Pages, QStringLiteral("%1 pages laid out, not %2").arg(pages).arg(Pages));
    const bench::Timings print = bench::timeRuns(Runs, [&] { report.print(); });
    QStringList sizes;
    // A file size of "0" marks an empty PDF, and the check below fails on that or on any run count
    // other than Runs.
    for (const RecordingReportOutput::Run &run : output.runs())
        sizes << QString::number(QFileInfo(run.pdf).size());
    bench::expect(output.runs().size() == Runs && !sizes.contains(QStringLiteral("0")),
                  QStringLiteral("%1 prints written of %2").arg(output.runs().size()).arg(Runs));
    out << "header rows: " << Pages << ", detail rows: " << Pages * LinesPerPage << ", pages: " << pages
        << ", PDF files: " << sizes.join(QStringLiteral(", ")) << " bytes\n";
    out << "prepare (read print tables, fill, lay out): " << prepare.summary() << "\n";
    out << "  of which reading the print tables: " << read.summary() << "\n";
    out << "print to PDF: " << print.summary() << "\n";
    // This sums the two medians and is not the median of any single prepare-plus-print run.
    out << "prepare + print: median " << seconds(prepare.median() + print.median()) << "\n";
    out.flush();
    return bench::exitStatus();
}
