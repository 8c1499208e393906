#include "core/ReportSheetXls.h"
#include "platform/Errors.h"
#include "platform/FolderOpener.h"
#include "platform/PdfReport.h"
#include "platform/PreparedReport.h"
#include "platform/Report.h"
#include "platform/ReportPageView.h"
#include "platform/ReportPages.h"
#include "platform/ReportPreviewWindow.h"
#include "platform/ReportSheet.h"
#include "platform/ReportTextCells.h"
#include "support/PdfReadBack.h"
#include "support/RecordingReportOutput.h"
#include "support/ScriptedPrompts.h"
#include "support/ShopStatementData.h"
#include "support/StatementReportData.h"
#include "support/TempProgramFolder.h"
#include "support/XlsReadBack.h"

#include <QAction>
#include <QCheckBox>
#include <QImageReader>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QToolBar>
#include <QtTest>
#include <memory>

namespace {

// Plain A4 pages, each holding "第 N 页", that count how often they are painted.
class CountingPages final : public ReportPages {
public:
    explicit CountingPages(int count) : m_count(count) {}
    int pageCount() const override { return m_count; }
    QPageLayout pageLayout(int) const override
    {
        return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
    }
    void paintPage(QPainter &painter, int index) const override
    {
        ++painted;
        painter.drawText(QPointF(72, 72), pageName(index));
    }
    QList<ReportTextBox> pageText(int index) const override
    {
        return {ReportTextBox{QRectF(72, 60, 60, 14), pageName(index)}};
    }
    static QString pageName(int index) { return QStringLiteral("第 %1 页").arg(index + 1); }

    mutable int painted = 0;

private:
    int m_count;
};

// One A4 page holding the given text boxes.
class BoxPages final : public ReportPages {
public:
    explicit BoxPages(QList<ReportTextBox> boxes) : m_boxes(std::move(boxes)) {}
    int pageCount() const override { return 1; }
    QPageLayout pageLayout(int) const override
    {
        return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
    }
    void paintPage(QPainter &, int) const override {}
    QList<ReportTextBox> pageText(int) const override { return m_boxes; }

private:
    QList<ReportTextBox> m_boxes;
};

// A text box on line (12 points high) at x, width w.
ReportTextBox box(int line, double x, double w, const QString &text)
{
    return ReportTextBox{QRectF(x, 100 + 12 * line, w, 10), text};
}

// A prepared statement in a temporary program folder, with its window.
struct StatementFixture {
    TempProgramFolder folder;
    ScriptedPrompts prompts;
    RecordingReportOutput output;
    Report report;
    QList<QPageLayout> printed;
    std::unique_ptr<ReportPreviewWindow> window;

    explicit StatementFixture(int lines) : StatementFixture(statementReportData(lines)) {}
    explicit StatementFixture(const ReportData &data)
    {
        copyShippedTemplates(folder.path(), {QStringLiteral("sdgck2w_dz.html")});
        report.setDataSource(std::make_shared<FixedReportData>(data));
        if (!report.loadFromFile(QStringLiteral("report/sdgck2w_dz")))
            QTest::qFail("the statement template did not load", __FILE__, __LINE__);
        report.prepare();
        window = std::make_unique<ReportPreviewWindow>(
            QStringLiteral("sdgck2w_dz"), *report.prepared(), report.prepared()->pageLayout(),
            [this](const QPageLayout &layout) { printed << layout; });
    }
    QAction *action(const char *name) const { return window->findChild<QAction *>(QLatin1String(name)); }
    // Triggers the action with its file dialog answered by that path.
    void triggerWithFile(const char *name, const QString &path)
    {
        prompts.answerText(path);
        action(name)->trigger();
    }
    // The report printed through the report's own path, as a reference.
    QStringList printedTexts()
    {
        report.setShowPrintDialog(false);
        report.print();
        return PdfReadBack::pageTexts(output.runs().last().pdf);
    }
};

QString withoutSpaces(QString text)
{
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    return text.remove(spaces);
}

// The characters of a text without its spaces, in code order: the same
// text read in another order gives the same.
QString sortedCharacters(const QString &text)
{
    QString sorted = withoutSpaces(text);
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

// A page at 18 dots per inch in grey.
QImage roughPicture(const ReportPages &pages, int page)
{
    const QSizeF paper = pages.pageLayout(page).fullRectPoints().size() / 4.0;
    QImage image(paper.toSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.scale(0.25, 0.25);
        pages.paintPage(painter, page);
    }
    return image.convertToFormat(QImage::Format_Grayscale8);
}

// The share of pixels of two pictures that differ in more than a shade.
double pictureDifference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return 1.0;
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (std::abs(a.pixelColor(x, y).value() - b.pixelColor(x, y).value()) > 64)
                ++differing;
    return double(differing) / (a.width() * a.height());
}

// The slip numbers of a 120-line statement, made once for the suite (before
// any fixture's program folder).
const QStringList &shopSlipNumbers()
{
    static const QStringList numbers = systemSlipNumbers(120);
    return numbers;
}

// The first cell on a page whose text starts with that text and which
// wraps: its first two lines.
QList<ReportTextBox> wrappedStart(const ReportPages &pages, int page, const QString &text)
{
    const QList<ReportTextBox> boxes = pages.pageText(page);
    for (int b = 0; b + 1 < boxes.size(); ++b)
        if (text.startsWith(boxes.at(b).text) && boxes.at(b).text != text)
            for (int next = b + 1; next < boxes.size(); ++next)
                if (boxes.at(next).cell == boxes.at(b).cell && boxes.at(b).cell >= 0)
                    return {boxes.at(b), boxes.at(next)};
    return {};
}

void showActive(QWidget &window)
{
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
}

} // namespace

class TestReportPreview : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void toolBarInOrder();
    void pagesArePaintedWhenShown();
    void navigator_data();
    void navigator();
    void saveAndLoadRoundTrip();
    void loadRefusesDamagedFiles_data();
    void loadRefusesDamagedFiles();
    void find();
    void findOverCells_data();
    void findOverCells();
    void escapeLeavesTheFindBar();
    void printAndPageSetup();
    void loadedReportPrintsThroughTheDialog();
    void sheetCells_data();
    void sheetCells();
    void exportExcel();
    void exportJpeg_data();
    void exportJpeg();
};

void TestReportPreview::initTestCase()
{
    installReportSheetWriter();
    QCOMPARE(shopSlipNumbers().first().size(), 14);
}

void TestReportPreview::toolBarInOrder()
{
    CountingPages pages(2);
    ReportPreviewWindow window(QStringLiteral("sdg4em"), pages, pages.pageLayout(0), [](const QPageLayout &) {});
    QCOMPARE(window.windowTitle(), QStringLiteral("sdg4em"));
    QVERIFY(window.isModal());
    QStringList shown;
    const QToolBar *bar = window.findChild<QToolBar *>();
    for (QAction *action : bar->actions())
        if (!action->isSeparator())
            shown << (bar->widgetForAction(action) == window.pageBox() ? QStringLiteral("[N / M]") : action->text());
    QCOMPARE(shown, QStringList({"放大", "缩小", "整页", "页宽", "100%", "打开", "保存", "打印", "查找", "页面设置",
                                 "导出", "第一页", "上一页", "[N / M]", "下一页", "最后一页", "退出"}));
    QCOMPARE(window.pageBox()->text(), QStringLiteral("1 / 2"));

    const QList<QPair<const char *, QKeySequence>> keys = {
        {"actLoad", QKeySequence(Qt::CTRL | Qt::Key_O)}, {"actSave", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {"actPrint", QKeySequence(Qt::CTRL | Qt::Key_P)}, {"actFind", QKeySequence(Qt::CTRL | Qt::Key_F)},
        {"actPrevious", QKeySequence(Qt::Key_PageUp)},    {"actNext", QKeySequence(Qt::Key_PageDown)},
        {"actFirst", QKeySequence(Qt::Key_Home)},         {"actLast", QKeySequence(Qt::Key_End)}};
    for (const auto &[name, key] : keys) {
        const QAction *action = window.findChild<QAction *>(QLatin1String(name));
        QCOMPARE(action->shortcut(), key);
        QVERIFY2(action->toolTip().startsWith(action->text()), name);
    }
    const QList<QAction *> exports = window.findChild<QAction *>(QStringLiteral("actExport"))->menu()->actions();
    QCOMPARE(exports.size(), 2);
    QCOMPARE(exports.at(0)->text(), QStringLiteral("导出到Excel"));
    QCOMPARE(exports.at(1)->text(), QStringLiteral("导出为JPEG图片"));

    // Esc closes the window.
    showActive(window);
    QTest::keyClick(window.pageView(), Qt::Key_Escape);
    QTRY_VERIFY(!window.isVisible());
}

void TestReportPreview::pagesArePaintedWhenShown()
{
    CountingPages pages(165);
    ReportPreviewWindow window(QStringLiteral("t"), pages, pages.pageLayout(0), [](const QPageLayout &) {});
    showActive(window);
    QTRY_VERIFY(pages.painted > 0);
    QVERIFY2(pages.painted <= 3, qPrintable(QString::number(pages.painted)));
    window.findChild<QAction *>(QStringLiteral("actLast"))->trigger();
    QTRY_COMPARE(window.pageBox()->text(), QStringLiteral("165 / 165"));
    QCoreApplication::processEvents();
    QVERIFY2(pages.painted <= 6, qPrintable(QString::number(pages.painted)));
}

void TestReportPreview::navigator_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<int>>("keysAfter");
    QTest::addColumn<QString>("shown");
    const QList<int> none;
    QTest::newRow("typed page") << none << QStringLiteral("4") << none << QStringLiteral("4 / 5");
    QTest::newRow("typed beyond the last") << none << QStringLiteral("99") << none << QStringLiteral("5 / 5");
    QTest::newRow("typed nonsense") << none << QStringLiteral("abc") << none << QStringLiteral("1 / 5");
    QTest::newRow("PgDn twice") << QList<int>{Qt::Key_PageDown, Qt::Key_PageDown} << QString() << none
                                << QStringLiteral("3 / 5");
    QTest::newRow("PgDn on the last page stays")
        << QList<int>{Qt::Key_End, Qt::Key_PageDown} << QString() << none << QStringLiteral("5 / 5");
    QTest::newRow("PgUp on the first page stays") << QList<int>{Qt::Key_PageUp} << QString() << none
                                                  << QStringLiteral("1 / 5");
    QTest::newRow("End then Home") << QList<int>{Qt::Key_End, Qt::Key_Home} << QString() << none
                                   << QStringLiteral("1 / 5");
    QTest::newRow("End then PgUp") << QList<int>{Qt::Key_End, Qt::Key_PageUp} << QString() << none
                                   << QStringLiteral("4 / 5");
    QTest::newRow("typed page, then End") << none << QStringLiteral("2") << QList<int>{Qt::Key_End}
                                          << QStringLiteral("5 / 5");
    QTest::newRow("typed page, then Home") << none << QStringLiteral("4") << QList<int>{Qt::Key_Home}
                                           << QStringLiteral("1 / 5");
    QTest::newRow("typed page, then PgDn and PgUp twice")
        << none << QStringLiteral("3") << QList<int>{Qt::Key_PageDown, Qt::Key_PageUp, Qt::Key_PageUp}
        << QStringLiteral("2 / 5");
}

void TestReportPreview::navigator()
{
    QFETCH(QList<int>, keys);
    QFETCH(QString, typed);
    QFETCH(QList<int>, keysAfter);
    QFETCH(QString, shown);
    CountingPages pages(5);
    ReportPreviewWindow window(QStringLiteral("t"), pages, pages.pageLayout(0), [](const QPageLayout &) {});
    showActive(window);
    for (int key : keys)
        QTest::keyClick(window.pageView(), Qt::Key(key));
    if (!typed.isEmpty()) {
        window.pageBox()->setFocus();
        window.pageBox()->selectAll();
        QTest::keyClicks(window.pageBox(), typed);
        QTest::keyClick(window.pageBox(), Qt::Key_Return);
    }
    for (int key : keysAfter)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QCOMPARE(window.pageBox()->text(), shown);
    QCOMPARE(window.pageView()->currentPage() + 1, shown.section(QLatin1Char(' '), 0, 0).toInt());
}

void TestReportPreview::saveAndLoadRoundTrip()
{
    StatementFixture f(120);
    const QStringList reference = f.printedTexts();
    QCOMPARE(reference.size(), 3);

    const QString saved = f.folder.file(QStringLiteral("对账单"));
    f.triggerWithFile("actSave", saved);
    QCOMPARE(f.prompts.shown().last().filter, QStringLiteral("PDF 文件 (*.pdf)"));
    const QString file = saved + QStringLiteral(".pdf");
    QCOMPARE(PdfReadBack::pageTexts(file), reference);
    for (const QSizeF &size : PdfReadBack::pageSizes(file))
        QCOMPARE(size.toSize(), QSize(595, 842));

    f.triggerWithFile("actLoad", file);
    QVERIFY(f.prompts.messages().isEmpty());
    QVERIFY(f.window->showsLoadedFile());
    QCOMPARE(f.window->windowTitle(), QStringLiteral("对账单"));
    QCOMPARE(f.window->pages().pageCount(), 3);
    QCOMPARE(f.window->pageBox()->text(), QStringLiteral("1 / 3"));
    for (int page = 0; page < 3; ++page) {
        QString loaded;
        for (const ReportTextBox &box : f.window->pages().pageText(page))
            loaded += box.text;
        QCOMPARE(sortedCharacters(loaded), sortedCharacters(reference.at(page)));
    }

    // The loaded report saves again to the same pages and text.
    const QString again = f.folder.file(QStringLiteral("again.pdf"));
    f.triggerWithFile("actSave", again);
    QCOMPARE(PdfReadBack::pageCount(again), 3);
    const QStringList againTexts = PdfReadBack::pageTexts(again);
    for (int page = 0; page < 3; ++page)
        QCOMPARE(sortedCharacters(againTexts.value(page)), sortedCharacters(reference.at(page)));
}

void TestReportPreview::loadRefusesDamagedFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("not a PDF") << QByteArray("这不是PDF文件");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("cut short") << QByteArray("%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
}

void TestReportPreview::loadRefusesDamagedFiles()
{
    QFETCH(QByteArray, content);
    StatementFixture f(10);
    const QString path = f.folder.file(QStringLiteral("坏的.pdf"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    const QString title = f.window->windowTitle();
    const ReportPages *before = &f.window->pages();

    f.triggerWithFile("actLoad", path);
    QCOMPARE(f.prompts.messages(), QStringList{QStringLiteral("文件“坏的.pdf”不是可以打开的PDF报表，无法打开。")});
    QVERIFY(!f.window->showsLoadedFile());
    QCOMPARE(&f.window->pages(), before);
    QCOMPARE(f.window->windowTitle(), title);
    QCOMPARE(f.window->pageBox()->text(), QStringLiteral("1 / 1"));
}

void TestReportPreview::find()
{
    StatementFixture f(120);
    QCOMPARE(f.window->pages().pageCount(), 3);
    // The last line's number is on page 3 only.
    QList<ReportTextBox> lastPage = f.window->pages().pageText(2);
    const QString wanted = statementLineNumber(120);
    QVERIFY(std::any_of(lastPage.cbegin(), lastPage.cend(), [&](const ReportTextBox &box) { return box.text == wanted; }));

    f.action("actFind")->trigger();
    QVERIFY(!f.window->findBar()->isHidden());
    QTest::keyClicks(f.window->findText(), wanted.toLower());
    QTest::mouseClick(f.window->findNextButton(), Qt::LeftButton);
    QVERIFY(f.prompts.messages().isEmpty());
    QCOMPARE(f.window->pageBox()->text(), QStringLiteral("3 / 3"));
    QCOMPARE(f.window->pageView()->markedPage(), 2);
    const QRectF mark = f.window->pageView()->markedPlace();
    const auto box = std::find_if(lastPage.cbegin(), lastPage.cend(), [&](const ReportTextBox &b) { return b.text == wanted; });
    QVERIFY(mark.intersects(box->rect));

    // Case counts only when asked: the goods name in lower case is found (on
    // the same line, after its number), then not.
    const QString lowerGoods = QStringLiteral("维生素c片");
    f.window->findText()->setText(lowerGoods);
    QTest::keyClick(f.window->findText(), Qt::Key_Return);
    QVERIFY(f.prompts.messages().isEmpty());
    QCOMPARE(f.window->pageView()->markedPage(), 2);
    f.window->caseSensitive()->setChecked(true);
    f.window->findChild<QAction *>(QStringLiteral("actFirst"))->trigger();
    QTest::keyClick(f.window->findText(), Qt::Key_Return);
    QCOMPARE(f.prompts.messages(), QStringList{QStringLiteral("没有找到“%1”").arg(lowerGoods)});
    QCOMPARE(f.window->pageBox()->text(), QStringLiteral("1 / 3"));
    QCOMPARE(f.window->pageView()->markedPage(), -1);

    // "查找下一个" goes on from the last place, through the titles of every
    // sheet, and comes round again.
    f.window->findText()->setText(QStringLiteral("客户名称"));
    QList<int> marked;
    for (int press = 0; press < 4; ++press) {
        QTest::keyClick(f.window->findText(), Qt::Key_Return);
        marked << f.window->pageView()->markedPage();
    }
    QCOMPARE(marked, QList<int>({0, 1, 2, 0}));
    QCOMPARE(f.window->pageBox()->text(), QStringLiteral("1 / 3"));
    QCOMPARE(f.prompts.messages().size(), 1);
}

void TestReportPreview::findOverCells_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("loaded");
    for (const bool loaded : {false, true}) {
        const char *where = loaded ? ", in the report saved and loaded again" : "";
        QTest::addRow("the last slip number, on the last page%s", where) << QStringLiteral("slip") << loaded;
        QTest::addRow("a goods name across its line end%s", where) << QStringLiteral("name") << loaded;
        QTest::addRow("a remark across its line end%s", where) << QStringLiteral("remark") << loaded;
    }
}

void TestReportPreview::findOverCells()
{
    QFETCH(QString, kind);
    QFETCH(bool, loaded);
    StatementFixture f(shopStatementData(shopSlipNumbers()));
    if (loaded) {
        const QString file = f.folder.file(QStringLiteral("对账单.pdf"));
        f.triggerWithFile("actSave", file);
        f.triggerWithFile("actLoad", file);
        QVERIFY(f.window->showsLoadedFile());
    }
    const ReportPages &pages = f.window->pages();
    QVERIFY(pages.pageCount() >= 3);
    // The boxes the hit prints in, and where the first search from page 1 finds it.
    QString wanted;
    QList<ReportTextBox> pieces;
    int page = 0;
    if (kind == QStringLiteral("slip")) {
        wanted = shopSlipNumbers().last();
        page = pages.pageCount() - 1;
        QMap<int, QList<ReportTextBox>> cells;
        for (const ReportTextBox &box : pages.pageText(page))
            cells[box.cell] << box;
        for (const QList<ReportTextBox> &lines : std::as_const(cells)) {
            QString text;
            for (const ReportTextBox &line : lines)
                text += line.text;
            if (text == wanted)
                pieces = lines;
        }
    } else {
        const QString text = kind == QStringLiteral("name") ? shopGoodsName(1) : shopRemark(1);
        pieces = wrappedStart(pages, 0, text);
        QCOMPARE(pieces.size(), 2);
        // The end of the first line and the start of the second.
        wanted = pieces.at(0).text.right(2) + pieces.at(1).text.left(2);
    }
    QVERIFY(!pieces.isEmpty());

    f.action("actFind")->trigger();
    f.window->findText()->setText(wanted);
    QTest::keyClick(f.window->findText(), Qt::Key_Return);
    QVERIFY2(f.prompts.messages().isEmpty(), qPrintable(f.prompts.messages().join('\n')));
    QCOMPARE(f.window->pageBox()->text(), QStringLiteral("%1 / %2").arg(page + 1).arg(pages.pageCount()));
    QCOMPARE(f.window->pageView()->markedPage(), page);
    // Every piece of the hit is marked, each on its own line.
    const QList<QRectF> marks = f.window->pageView()->markedPlaces();
    QCOMPARE(marks.size(), pieces.size());
    for (int i = 0; i < marks.size(); ++i)
        QVERIFY(marks.at(i).intersects(pieces.at(i).rect));
}

void TestReportPreview::escapeLeavesTheFindBar()
{
    StatementFixture f(10);
    showActive(*f.window);
    f.action("actFind")->trigger();
    QTest::keyClicks(f.window->findText(), QStringLiteral("DJ"));
    QTest::keyClick(f.window->findText(), Qt::Key_Escape);
    QVERIFY(f.window->findBar()->isHidden());
    QVERIFY(f.window->isVisible());
    QCOMPARE(f.window->result(), 0);
    // Esc once more, outside the find bar, closes the window.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!f.window->isVisible());
}

void TestReportPreview::printAndPageSetup()
{
    StatementFixture f(10);
    f.action("actPrint")->trigger();
    QCOMPARE(f.printed.size(), 1);
    QCOMPARE(f.printed.last().pageSize().id(), QPageSize::A4);

    const QPageLayout letter(QPageSize(QPageSize::Letter), QPageLayout::Landscape, QMarginsF(20, 20, 20, 20));
    f.output.answerPageSetup(letter);
    f.action("actPageSetup")->trigger();
    f.action("actPrint")->trigger();
    QCOMPARE(f.printed.size(), 2);
    QCOMPARE(f.printed.last().pageSize().id(), QPageSize::Letter);
    QCOMPARE(f.printed.last().orientation(), QPageLayout::Landscape);

    f.output.cancelPageSetup();
    f.action("actPageSetup")->trigger();
    QCOMPARE(f.window->printLayout().pageSize().id(), QPageSize::Letter);
}

void TestReportPreview::loadedReportPrintsThroughTheDialog()
{
    StatementFixture f(120);
    const QString file = f.folder.file(QStringLiteral("s.pdf"));
    f.triggerWithFile("actSave", file);
    f.triggerWithFile("actLoad", file);
    f.output.answerPrintDialog(1, 2, 3);
    f.action("actPrint")->trigger();
    QVERIFY(f.printed.isEmpty());
    const RecordingReportOutput::Run run = f.output.runs().last();
    QVERIFY(run.dialogAsked);
    QCOMPARE(PdfReadBack::pageCount(run.pdf), 2);
    QCOMPARE(PdfReadBack::pageSizes(run.pdf).first().toSize(), QSize(595, 842));
    // Pages 2 and 3 as they print: the same picture as the saved file's.
    const std::unique_ptr<PdfReport> saved = PdfReport::load(file);
    const std::unique_ptr<PdfReport> print = PdfReport::load(run.pdf);
    for (int printed = 0; printed < 2; ++printed) {
        QList<double> differences;
        for (int page = 0; page < 3; ++page)
            differences << pictureDifference(roughPicture(*print, printed), roughPicture(*saved, page));
        const auto nearest = std::min_element(differences.cbegin(), differences.cend()) - differences.cbegin();
        QVERIFY2(nearest == printed + 1, qPrintable(QStringLiteral("printed page %1: %2, %3, %4")
                                                        .arg(printed + 1)
                                                        .arg(differences.at(0))
                                                        .arg(differences.at(1))
                                                        .arg(differences.at(2))));
    }
}

void TestReportPreview::sheetCells_data()
{
    using Row = QList<QVariant>;
    QTest::addColumn<QList<ReportTextBox>>("boxes");
    QTest::addColumn<QList<Row>>("rows");
    // Titles centred over three columns at 0-100, 100-200, 200-300.
    const QList<ReportTextBox> titles = {box(0, 35, 30, "单号"), box(0, 135, 30, "名称"), box(0, 235, 30, "金额")};
    QTest::newRow("a line without its middle cell")
        << (titles + QList<ReportTextBox>{box(1, 2, 30, "A01"), box(1, 102, 30, "甲"), box(1, 270, 28, "12.50"),
                                          box(2, 2, 30, "A02"), box(2, 270, 28, "3")})
        << QList<Row>{{"单号", "名称", "金额"}, {"A01", "甲", 12.5}, {"A02", QVariant(), 3.0}};
    QTest::newRow("a column is numbers only when all of it is")
        << (titles + QList<ReportTextBox>{box(1, 2, 30, "12345"), box(1, 102, 30, "0.5"), box(1, 270, 28, "-3.5"),
                                          box(2, 2, 30, "00123"), box(2, 102, 30, "2"), box(2, 270, 28, "1,200")})
        << QList<Row>{{"单号", "名称", "金额"}, {"12345", 0.5, "-3.5"}, {"00123", 2.0, "1,200"}};
    QTest::newRow("barcodes, slip numbers and dates stay text")
        << (titles + QList<ReportTextBox>{box(1, 2, 30, "6910000000003"), box(1, 102, 30, "20261214000001"),
                                          box(1, 270, 28, "2026-01-15")})
        << QList<Row>{{"单号", "名称", "金额"}, {"6910000000003", "20261214000001", "2026-01-15"}};
    QTest::newRow("lines outside the table fill cells from the left")
        << (QList<ReportTextBox>{box(-2, 120, 60, "客户对账单")} + titles +
            QList<ReportTextBox>{box(1, 2, 30, "A01"), box(1, 102, 30, "甲"), box(1, 270, 28, "5"),
                                 box(4, 2, 60, "合计"), box(4, 270, 28, "99")})
        << QList<Row>{{"客户对账单"}, {"单号", "名称", "金额"}, {"A01", "甲", 5.0}, {"合计", QVariant(), 99.0}};
    // Lines of one cell: a slip number and a name broken over two lines.
    ReportTextBox number1 = box(1, 2, 60, "20261214000");
    ReportTextBox number2 = box(2, 2, 18, "001");
    ReportTextBox name1 = box(1, 102, 60, "复方氨酚烷");
    ReportTextBox name2 = box(2, 102, 36, "胺片");
    number1.cell = number2.cell = 7;
    name1.cell = name2.cell = 8;
    QTest::newRow("a wrapped cell is one cell of one row")
        << (titles + QList<ReportTextBox>{number1, name1, box(1, 270, 28, "12.50"), number2, name2,
                                          box(3, 2, 60, "20261214000002"), box(3, 270, 28, "1")})
        << QList<Row>{{"单号", "名称", "金额"}, {"20261214000001", "复方氨酚烷胺片", 12.5}, {"20261214000002", QVariant(), 1.0}};
    ReportTextBox pageNumber = box(6, 120, 60, "第 1 页 共 1 页");
    pageNumber.band = ReportTextBox::Band::PageFooter;
    QTest::newRow("page numbers are left out")
        << (titles + QList<ReportTextBox>{box(1, 2, 30, "A01"), box(1, 270, 28, "3"), pageNumber})
        << QList<Row>{{"单号", "名称", "金额"}, {"A01", QVariant(), 3.0}};
}

void TestReportPreview::sheetCells()
{
    using Row = QList<QVariant>;
    QFETCH(QList<ReportTextBox>, boxes);
    QFETCH(QList<Row>, rows);
    const ReportSheet sheet = reportSheet(BoxPages(boxes));
    QCOMPARE(sheet.rows.size(), rows.size());
    for (int row = 0; row < rows.size(); ++row) {
        QCOMPARE(sheet.rows.at(row).size(), rows.at(row).size());
        for (int column = 0; column < rows.at(row).size(); ++column) {
            const QVariant &cell = sheet.rows.at(row).at(column);
            const QVariant &wanted = rows.at(row).at(column);
            QCOMPARE(cell.typeId(), wanted.typeId());
            QCOMPARE(cell, wanted);
        }
    }
}

void TestReportPreview::exportExcel()
{
    const QStringList numbers = shopSlipNumbers();
    StatementFixture f(shopStatementData(numbers));
    QVERIFY(f.window->pages().pageCount() >= 3);
    QStringList opened;
    setFileOpener([&opened](const QString &path) {
        opened << path;
        return true;
    });
    const QString path = f.folder.file(QStringLiteral("对账单.xls"));
    f.triggerWithFile("actExportExcel", path);
    setFileOpener({});
    QCOMPARE(f.prompts.shown().last().filter, QStringLiteral("Excel 文件 (*.xls)"));
    QVERIFY(f.prompts.messages().isEmpty());
    QCOMPARE(opened, QStringList{path});

    // The sheet by the report's bands: its head once (the titles on one
    // row), one row per statement line right under them, the closing lines,
    // and no page numbers.
    const QJsonObject sheet = readXlsBack(path);
    const int rows = sheet.value(QStringLiteral("nrows")).toInt();
    const QStringList titles = {"日期", "单据号", "商品名称", "商品编号/助记符", "单位", "数量",
                                "单价", "销售金额", "收款金额", "余额(欠款)", "备注说明"};
    int titleRow = -1;
    for (int row = 0; row < rows; ++row) {
        const QString first = xlsCell(sheet, row, 0).at(1).toString();
        QVERIFY2(!first.startsWith(QStringLiteral("第 ")), qPrintable(first));
        if (first == titles.first()) {
            QCOMPARE(titleRow, -1);
            titleRow = row;
        }
    }
    QVERIFY(titleRow >= 0);
    for (int column = 0; column < titles.size(); ++column)
        QCOMPARE(xlsCell(sheet, titleRow, column), QJsonArray({QStringLiteral("text"), titles.at(column)}));
    const auto text = [](const QString &value) { return QJsonArray({QStringLiteral("text"), value}); };
    const auto number = [](double value) { return QJsonArray({QStringLiteral("number"), value}); };
    for (int line = 1; line <= numbers.size(); ++line) {
        const int row = titleRow + line;
        QCOMPARE(xlsCell(sheet, row, 0), text(QStringLiteral("2026-11-15")));
        QCOMPARE(xlsCell(sheet, row, 1), text(numbers.at(line - 1)));
        QCOMPARE(xlsCell(sheet, row, 2), text(shopGoodsName(line)));
        QCOMPARE(xlsCell(sheet, row, 3), text(shopGoodsCode(line)));
        QCOMPARE(xlsCell(sheet, row, 4), text(QStringLiteral("盒")));
        QCOMPARE(xlsCell(sheet, row, 5), number(line));
        QCOMPARE(xlsCell(sheet, row, 6), number(12.5));
        QCOMPARE(xlsCell(sheet, row, 7), number(12.5 * line));
        QCOMPARE(xlsCell(sheet, row, 8), number(10));
        QCOMPARE(xlsCell(sheet, row, 9), number(2.5 * line));
        if (shopRemark(line).isEmpty())
            QCOMPARE(xlsCell(sheet, row, 10).at(0).toString(), QStringLiteral("empty"));
        else
            QCOMPARE(xlsCell(sheet, row, 10), text(shopRemark(line)));
    }
    // The closing band last, where it prints.
    QCOMPARE(rows, titleRow + numbers.size() + 2);
    QCOMPARE(xlsCell(sheet, rows - 1, 0), text(QStringLiteral("电话：0571-88886666")));

    // No program for the file: the window says where it is.
    setFileOpener([](const QString &) { return false; });
    f.triggerWithFile("actExportExcel", f.folder.file(QStringLiteral("二")));
    setFileOpener({});
    QCOMPARE(f.prompts.messages(), QStringList{QStringLiteral("报表已导出到 %1").arg(f.folder.file(QStringLiteral("二.xls")))});
}

void TestReportPreview::exportJpeg_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<QString>("dpi");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QSize>("size");
    QTest::newRow("three pages at 150 dpi") << 120 << QStringLiteral("150")
                                            << QStringList{"单_1.jpg", "单_2.jpg", "单_3.jpg"} << QSize(1240, 1754);
    QTest::newRow("one page at 72 dpi") << 5 << QStringLiteral("72") << QStringList{"单.jpg"} << QSize(595, 842);
}

void TestReportPreview::exportJpeg()
{
    QFETCH(int, lines);
    QFETCH(QString, dpi);
    QFETCH(QStringList, files);
    QFETCH(QSize, size);
    StatementFixture f(lines);
    f.prompts.answerText(f.folder.file(QStringLiteral("单")));
    f.prompts.answerText(dpi);
    f.action("actExportJpeg")->trigger();
    QVERIFY(f.prompts.messages().isEmpty());
    QCOMPARE(f.prompts.shown().at(1).kind, QStringLiteral("input"));
    QCOMPARE(f.prompts.shown().at(0).filter, QStringLiteral("JPEG 图片 (*.jpg)"));
    QStringList written = QDir(f.folder.path()).entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
    QCOMPARE(written, files);
    for (const QString &name : files) {
        QImageReader reader(f.folder.file(name));
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        const QImage image = reader.read();
        QCOMPARE(image.size(), size);
        QCOMPARE(qRound(image.dotsPerMeterX() * 0.0254), dpi.toInt());
        QVERIFY(qGray(image.pixel(2, 2)) > 250);
    }
}

QTEST_MAIN(TestReportPreview)
#include "tst_reportpreview.moc"
