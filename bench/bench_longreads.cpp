// Long reads of the preview window: find of a text that is not there over a
// loaded PDF of 5,000 statement pages (when its progress window shows, and
// how soon after "取消" the find stops), the refusal of a 2 GB file named
// .pdf that is no PDF (a sparse file of zeros), and the opening of the
// 5,000-page PDF and of "%PDF-" followed by 500 MB of nothing: the window's
// longest freeze (the longest gap between the ticks of a timer) and when the
// progress window shows.
#include "platform/Errors.h"
#include "platform/PdfReport.h"
#include "platform/ReportPreviewWindow.h"
#include "support/ScriptedPrompts.h"
#include "support/TempProgramFolder.h"

#include "BenchTiming.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QTest>
#include <QTextStream>
#include <QTimer>

namespace {

// Pages × LinesPerPage gives 200,000 statement lines, numbered from 0 across the whole file.
constexpr int Pages = 5000;
constexpr int LinesPerPage = 40;
constexpr int Runs = 5;
// Run counts are odd (5, 11, 3), so Timings::median picks a single run rather than averaging two.
constexpr int RefusalRuns = 11;
constexpr int OpeningRuns = 3;
// 500 << 20 is 524,288,000 bytes, the padding after the damaged file's header.
constexpr qint64 DamagedBytes = qint64(500) << 20;
// How long the find runs with its window shown before "取消" is pressed.
constexpr int CancelAfterShownMs = 300;

// Statement-like pages: a title, then lines of date, slip number, goods and amounts.
void writeStatementPdf(const QString &path)
{
    QPdfWriter writer(path);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    // At 72 dots per inch a unit is a point, so the last line at y = 70 + 18 × 39 = 772 stays
    // within the A4 height of about 842.
    writer.setResolution(72);
    QPainter painter(&writer);
    painter.setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 8));
    for (int page = 0; page < Pages; ++page) {
        // The writer already holds the first page, so a new page is started only before each later
        // one.
        if (page > 0)
            writer.newPage();
        painter.drawText(QPointF(40, 40), QStringLiteral("客户对账单    第 %1 页").arg(page + 1));
        for (int line = 0; line < LinesPerPage; ++line) {
            const int n = page * LinesPerPage + line;
            painter.drawText(QPointF(40, 70 + 18 * line),
                             QStringLiteral("2026-11-%1  20261115%2  复方甘草片（100片） 盒  %3  12.50  %4")
                                 .arg(1 + n % 28, 2, 10, QLatin1Char('0'))
                                 .arg(n % 1000000, 6, 10, QLatin1Char('0'))
                                 .arg(1 + n % 9)
                                 .arg(12.5 * (1 + n % 9), 0, 'f', 2));
        }
    }
}

// The progress window is found by its object name among the visible top-level widgets; the result
// is null while none shows.
QWidget *shownProgress()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QLatin1String("ReportProgress") && widget->isVisible())
            return widget;
    return nullptr;
}

// Opens the file in the window while a timer ticks as often as the event
// loop lets it: the longest gap between ticks (and before the first and
// after the last), when the progress window first showed (-1: never), and
// whether the file was refused.
struct Opening {
    // All times are in seconds from just before load().
    double longestFreeze = 0;
    double progressShown = -1;
    double whole = 0;
    bool refused = false;
};

Opening openWhileTicking(ReportPreviewWindow &window, ScriptedPrompts &prompts, const QString &file)
{
    Opening opening;
    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 longest = 0;
    QTimer ticker;
    // An interval of 0 fires whenever the event loop is free, so a gap between ticks measures how
    // long load() held the loop.
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - lastTick);
        lastTick = now;
        if (opening.progressShown < 0 && shownProgress())
            opening.progressShown = now / 1e9;
    });
    // The file name is queued as the scripted text answer before load() runs.
    prompts.answerText(file);
    ticker.start();
    // With lastTick at 0, the first gap counts from the clock's start.
    clock.start();
    try {
        window.load();
    } catch (const AppError &) {
        opening.refused = true;
    }
    const qint64 end = clock.nsecsElapsed();
    ticker.stop();
    // The gap after the last tick counts too: ticks up to 0.1 s and an end at 2.0 s give a 1.9 s
    // freeze.
    opening.longestFreeze = std::max(longest, end - lastTick) / 1e9;
    opening.whole = end / 1e9;
    return opening;
}

// refusedWanted says which outcome counts as wanted: refused for the damaged file, loaded for the
// real PDF.
void reportOpenings(QTextStream &out, const QString &what, const std::vector<Opening> &openings, bool refusedWanted)
{
    bench::Timings freeze;
    bench::Timings whole;
    bench::Timings shown;
    int asWanted = 0;
    for (const Opening &opening : openings) {
        freeze.add(opening.longestFreeze);
        whole.add(opening.whole);
        // Only runs where the progress window showed give a time, so shown may count fewer runs
        // than openings.
        if (opening.progressShown >= 0)
            shown.add(opening.progressShown);
        asWanted += opening.refused == refusedWanted ? 1 : 0;
    }
    out << "open " << what << " (" << asWanted << " of " << openings.size()
        << (refusedWanted ? " refused" : " loaded") << "): whole " << whole.summary() << "\n";
    out << "  longest freeze of the window: " << freeze.summary() << "\n";
    out << "  progress window shown after: " << (shown.count() > 0 ? shown.summary() : QStringLiteral("never"))
        << " (" << shown.count() << " of " << openings.size() << " runs)\n";
    out.flush();
    // Any run with the other outcome leaves this expectation unmet and the exit status non-zero.
    bench::expect(asWanted == int(openings.size()), QStringLiteral("every opening of ") + what);
}

} // namespace

int main(int argc, char **argv)
{
    bench::preferOffscreen();
    QApplication app(argc, argv);
    QTextStream out(stdout);
    TempProgramFolder folder;
    ScriptedPrompts prompts;

    const QString pdf = folder.file(QStringLiteral("对账单.pdf"));
    QElapsedTimer writing;
    writing.start();
    writeStatementPdf(pdf);
    out << Pages << " pages written (" << QFile(pdf).size() / (1024 * 1024) << " MiB) in "
        << QString::number(bench::secondsOf(writing), 'f', 1) << " s\n";
    out.flush();

    // A first load builds the report the window is made with, using page 0's layout; the layout
    // callback does nothing.
    const std::unique_ptr<PdfReport> first = PdfReport::load(pdf);
    ReportPreviewWindow window(QStringLiteral("对账单"), *first, first->pageLayout(0), [](const QPageLayout &) {});
    window.show();
    // Each timed load gets the same path queued beforehand, outside the timing.
    const bench::Timings load = bench::timeRuns(3, [&] { window.load(); }, [&] { prompts.answerText(pdf); });
    out << "load the " << Pages << "-page PDF: " << load.summary() << "\n";

    window.showFindBar();
    // The text is on no page, so a find that is not cancelled scans all 5,000 pages.
    window.findText()->setText(QStringLiteral("不在报表里的文字"));
    bench::Timings shown;
    bench::Timings stopped;
    bench::Timings whole;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer clock;
        qint64 shownAt = -1;
        qint64 pressedAt = -1;
        QTimer watch;
        // findNext runs on this thread, so this 5 ms watch fires only when the find lets events
        // through.
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QWidget *progress = shownProgress();
            if (!progress)
                return;
            if (shownAt < 0)
                shownAt = clock.nsecsElapsed();
            // With ms turned into ns, the click comes 300 ms after the window was first seen: seen
            // at 0.4 s, pressed at 0.7 s or later.
            if (pressedAt < 0 && clock.nsecsElapsed() - shownAt >= CancelAfterShownMs * 1000000LL) {
                pressedAt = clock.nsecsElapsed();
                QTest::mouseClick(progress->findChild<QPushButton *>(QStringLiteral("cancel")), Qt::LeftButton);
            }
        });
        watch.start();
        clock.start();
        window.findNext();
        const qint64 end = clock.nsecsElapsed();
        watch.stop();
        // A run where the window never showed or was never pressed cannot give the three figures,
        // so the program stops with 1.
        if (shownAt < 0 || pressedAt < 0) {
            out << "run " << run + 1 << ": the find ended after " << end / 1e9 << " s without being cancelled\n";
            return 1;
        }
        shown.add(shownAt / 1e9);
        stopped.add((end - pressedAt) / 1e9);
        whole.add(end / 1e9);
    }
    out << "find over " << Pages << " loaded pages, progress window shown after: " << shown.summary() << "\n";
    out << "  stopped after 取消: " << stopped.summary() << "\n";
    out << "  whole find until it stopped: " << whole.summary() << "\n";
    out << "  messages: " << prompts.messages().size() << "\n";

    const QString big = folder.file(QStringLiteral("大文件.pdf"));
    QFile sparse(big);
    // Resizing the empty file to 2 << 30 = 2,147,483,648 bytes extends it with zeros.
    if (!sparse.open(QIODevice::WriteOnly) || !sparse.resize(qint64(2) << 30))
        return 1;
    sparse.close();
    int refused = 0;
    const bench::Timings refusal = bench::timeRuns(RefusalRuns, [&] {
        try {
            // The result is dropped; only a thrown AppError is counted.
            PdfReport::load(big);
        } catch (const AppError &) {
            ++refused;
        }
    });
    out << "refuse a 2 GB file that is no PDF (" << refused << " of " << RefusalRuns << " refused): "
        << refusal.summary() << "\n";
    out.flush();
    bench::expect(refused == RefusalRuns, QStringLiteral("every refusal of the 2 GB file"));

    std::vector<Opening> pages;
    for (int run = 0; run < OpeningRuns; ++run)
        pages.push_back(openWhileTicking(window, prompts, pdf));
    reportOpenings(out, QStringLiteral("the %1-page PDF").arg(Pages), pages, false);

    const QString damaged = folder.file(QStringLiteral("坏的.pdf"));
    QFile header(damaged);
    // The 9-byte header is written and the file extended to 9 + 524,288,000 bytes; a short write
    // or a failed resize ends the program with 1.
    if (!header.open(QIODevice::WriteOnly) || header.write("%PDF-1.4\n") != 9 || !header.resize(9 + DamagedBytes))
        return 1;
    header.close();
    std::vector<Opening> damagedOpenings;
    for (int run = 0; run < OpeningRuns; ++run)
        damagedOpenings.push_back(openWhileTicking(window, prompts, damaged));
    reportOpenings(out, QStringLiteral("\"%PDF-\" and 500 MB of nothing"), damagedOpenings, true);
    return bench::exitStatus();
}
