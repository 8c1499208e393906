// Long reads of the preview window: find of a text that is not there over a
// loaded PDF of 5,000 statement pages (when its progress window shows, and
// how soon after "取消" the find stops), and the refusal of a 2 GB file named
// .pdf that is no PDF (a sparse file of zeros).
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

constexpr int Pages = 5000;
constexpr int LinesPerPage = 40;
constexpr int Runs = 5;
constexpr int RefusalRuns = 11;
// How long the find runs with its window shown before "取消" is pressed.
constexpr int CancelAfterShownMs = 300;

// Statement-like pages: a title, then lines of date, slip number, goods and amounts.
void writeStatementPdf(const QString &path)
{
    QPdfWriter writer(path);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    writer.setResolution(72);
    QPainter painter(&writer);
    painter.setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 8));
    for (int page = 0; page < Pages; ++page) {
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

QWidget *shownProgress()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QLatin1String("ReportProgress") && widget->isVisible())
            return widget;
    return nullptr;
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

    const std::unique_ptr<PdfReport> first = PdfReport::load(pdf);
    ReportPreviewWindow window(QStringLiteral("对账单"), *first, first->pageLayout(0), [](const QPageLayout &) {});
    window.show();
    const bench::Timings load = bench::timeRuns(3, [&] { window.load(); }, [&] { prompts.answerText(pdf); });
    out << "load the " << Pages << "-page PDF: " << load.summary() << "\n";

    window.showFindBar();
    window.findText()->setText(QStringLiteral("不在报表里的文字"));
    bench::Timings shown;
    bench::Timings stopped;
    bench::Timings whole;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer clock;
        qint64 shownAt = -1;
        qint64 pressedAt = -1;
        QTimer watch;
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QWidget *progress = shownProgress();
            if (!progress)
                return;
            if (shownAt < 0)
                shownAt = clock.nsecsElapsed();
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
    if (!sparse.open(QIODevice::WriteOnly) || !sparse.resize(qint64(2) << 30))
        return 1;
    sparse.close();
    int refused = 0;
    const bench::Timings refusal = bench::timeRuns(RefusalRuns, [&] {
        try {
            PdfReport::load(big);
        } catch (const AppError &) {
            ++refused;
        }
    });
    out << "refuse a 2 GB file that is no PDF (" << refused << " of " << RefusalRuns << " refused): "
        << refusal.summary() << "\n";
    return refused == RefusalRuns ? 0 : 1;
}
