// How long filling the print tables takes for a slip of 1,000 lines at 5
// lines a page (200 header rows), Preview path: page keys, 1,000 detail
// rows, 200 header rows, with and without the slip picture.
#include "BenchSlip.h"
#include "BenchPrompts.h"
#include "BenchTiming.h"
#include "core/CoreHandlers.h"
#include "core/DataMod.h"
#include "core/Global.h"
#include "core/MainWindow.h"
#include "platform/Clock.h"
#include "sales/SalesHandlers.h"
#include "sales/SlipPrintTables.h"
#include "support/ScriptedPrompts.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QFile>
#include <QTextStream>

namespace {

// Lines / 5 is the header row count that the end check expects, because LinesPerPage is set to 5
// below: 1,000 lines give 200 header rows.
constexpr int Lines = 1000;
constexpr int Runs = 11;
const QString Number = QStringLiteral("20261212000001");

// Every run refills the same tables through the Preview path, so the summary covers Runs full
// fills over an unchanged scratch slip.
QString timedFill(SlipPrintTables &tables)
{
    return bench::timeRuns(Runs, [&tables] { tables.fill(SlipPrintPath::Preview); }).summary();
}

} // namespace

int main(int argc, char **argv)
{
    bench::preferOffscreen();
    QApplication app(argc, argv);
    QTextStream out(stdout);

    TestDataModule data(QStringLiteral("Quendel"));
    QFile::copy(QStringLiteral(KQR_SOURCE_DIR "/resources/logo.bmp"), data.folder() + QStringLiteral("logo.bmp"));
    // A fixed clock keeps any time stamped by the fill the same in every run.
    Clock::setNow(QDateTime(QDate(2026, 12, 12), QTime(14, 5, 9)));
    GlobalSettings = new TGlobal;
    // Five lines a page is the figure that the Lines / 5 header check relies on.
    GlobalSettings->LinesPerPage = QStringLiteral("5");
    ScriptedPrompts prompts;
    // The scratch slip is filled before the window exists, so openSlipLines below finds all 1,000
    // lines.
    bench::fillScratchSlip(Lines, Number);
    {
        TFormmain w(ProgramKind::Desk);
        installCoreHandlers(w);
        installSalesHandlers(w);
        w.openSlipLines();
        w.Edit1->setText(QStringLiteral("2026-12-12"));
        w.Edit37->setText(QStringLiteral("3000"));
        w.Edit38->setText(QStringLiteral("500"));
        // The tables belong to the window, so this reference is used only inside the block where w
        // lives.
        SlipPrintTables &tables = *SlipPrintTables::of(w);
        out << "slip lines: " << Lines << ", lines a page: 5, runs: " << Runs << "\n";
        // PrintQrCode switches between the two timed series, and the output labels name them as
        // without and with the picture.
        GlobalSettings->PrintQrCode = QStringLiteral("否");
        out << "  Preview fill without picture: " << timedFill(tables) << "\n";
        GlobalSettings->PrintQrCode = QStringLiteral("是");
        out << "  Preview fill with picture:    " << timedFill(tables) << "\n";
        // The counts are taken after the second series, so they show what the last fill left in
        // the print tables.
        const int headers = data.scalar(QStringLiteral("select count(*) from tb_khb")).toInt();
        const int details = data.scalar(QStringLiteral("select count(*) from tb_mxb")).toInt();
        out << "  header rows: " << headers << ", detail rows: " << details << "\n";
        bench::expect(headers == Lines / 5 && details == Lines,
                      QStringLiteral("the print tables hold %1 header and %2 detail rows").arg(headers).arg(details));
        bench::expectOnly(prompts);
    }
    // GlobalSettings is deleted only after the block has closed and destroyed the window that used
    // it.
    delete GlobalSettings;
    GlobalSettings = nullptr;
    return bench::exitStatus();
}
