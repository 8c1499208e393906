/*
 * Shows a report's pages in a modal window whose toolbar zooms, turns pages, opens a saved PDF,
 * saves, prints, searches, changes the page setup and exports to Excel or JPEG. The pages come
 * from the prepared report in m_report, or from m_loaded once a file has been opened; pages()
 * prefers the loaded file. Each action runs through runGuarded. Long work shows a ReportProgress
 * that keeps the windows alive and can be cancelled. findNext keeps its last hit in m_hitPage,
 * m_hitCell and m_hitAt, so the next search continues after it.
 */
#include "platform/ReportPreviewWindow.h"

#include "platform/Errors.h"
#include "platform/FolderOpener.h"
#include "platform/PdfReport.h"
#include "platform/Prompts.h"
#include "platform/ReplacingFile.h"
#include "platform/ReportFiles.h"
#include "platform/ReportName.h"
#include "platform/ReportOutput.h"
#include "platform/ReportPageView.h"
#include "platform/ReportPages.h"
#include "platform/ReportProgress.h"
#include "platform/ReportSheet.h"
#include "platform/ReportTextCells.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>

namespace {

// The folder the file dialogs of all preview windows start in: the last one used.
QString &lastFolder()
{
    // A function-local static, so it starts at the home folder and is shared by every window for
    // the program's life. rememberFolder moves it after a load, save or export that went through.
    static QString folder = QDir::homePath();
    return folder;
}

void rememberFolder(const QString &file) { lastFolder() = QFileInfo(file).absolutePath(); }

// Links followed: a name that ends at the file is that file.
bool sameFile(const QString &a, const QString &b)
{
    // canonicalFilePath is empty for a file that does not exist. For example, saving to a new name
    // then compares absolute paths instead.
    const QString realA = QFileInfo(a).canonicalFilePath();
    return realA.isEmpty() ? QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath()
                           : realA == QFileInfo(b).canonicalFilePath();
}

// True when none of the files is there yet or the user lets them be replaced.
bool mayReplace(const QString &caption, const QStringList &files)
{
    // Only the names of existing files are collected. With several, the question names the first
    // and gives the count.
    QStringList there;
    for (const QString &file : files)
        if (QFileInfo::exists(file))
            there << QFileInfo(file).fileName();
    if (there.isEmpty())
        return true;
    const QString text = there.size() == 1
                             ? QStringLiteral("文件“%1”已经存在，要替换它吗？").arg(there.first())
                             : QStringLiteral("文件“%1”等 %2 个文件已经存在，要替换它们吗？").arg(there.first()).arg(there.size());
    return prompts().question(caption, text);
}

const QString PdfFilter = QStringLiteral("PDF 文件 (*.pdf)");
// How often the windows are kept alive while a thread works.
constexpr std::chrono::milliseconds Pulse(20);
constexpr int DefaultJpegDpi = 150;
constexpr int MinJpegDpi = 36;
constexpr int MaxJpegDpi = 600;

// Takes the keys a handler wants from a box before the box or its window sees them.
class KeyHook final : public QObject {
public:
    // The hook is a child of the box, so it is deleted together with the box.
    KeyHook(QWidget *box, std::function<bool(int key)> take) : QObject(box), m_take(std::move(take))
    {
        box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Returning true swallows the key press before the box and the window get it; the handler
        // decides key by key.
        if (event->type() == QEvent::KeyPress && m_take(static_cast<QKeyEvent *>(event)->key()))
            return true;
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool(int key)> m_take;
};

} // namespace

ReportPreviewWindow::ReportPreviewWindow(const QString &title, const ReportPages &pages, const QPageLayout &layout,
                                         std::function<void(const QPageLayout &)> print, QWidget *parent,
                                         std::function<const ReportPages *(const QPageLayout &)> relayout)
    : QDialog(parent), m_report(&pages), m_layout(layout), m_print(std::move(print)), m_relayout(std::move(relayout)),
      m_name(title), m_view(new ReportPageView(this))
{
    setObjectName(QStringLiteral("reportPreview"));
    setWindowTitle(title);
    setModal(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    buildToolBar();
    buildFindBar();
    // Takes up the toolbar that buildToolBar made as a child of this window; both bars must exist
    // before they are placed in the column.
    column->addWidget(findChild<QToolBar *>());
    column->addWidget(m_findBar);
    column->addWidget(m_view, 1);
    connect(m_view, &ReportPageView::currentPageChanged, this, [this] { showPageNumber(); });
    resize(900, 720);
    // Fills the view and the page box only after both bars exist, since showPageNumber writes into
    // m_pageBox.
    showPages(pages);
    m_view->setFocus();
}

ReportPreviewWindow::~ReportPreviewWindow() = default;

// Once a file has been opened, search, export and page numbering work on it rather than on the
// prepared report.
const ReportPages &ReportPreviewWindow::pages() const { return m_loaded ? *m_loaded : *m_report; }

QAction *ReportPreviewWindow::addAction(const QString &name, const QString &text, const QKeySequence &key,
                                        const std::function<void()> &slot)
{
    auto *action = new QAction(text, this);
    action->setObjectName(name);
    action->setShortcut(key);
    action->setToolTip(key.isEmpty() ? text : QStringLiteral("%1 (%2)").arg(text, key.toString(QKeySequence::NativeText)));
    // The lambda holds its own copy of slot, so the caller's function object may go away.
    connect(action, &QAction::triggered, this, [slot] { runGuarded(slot); });
    // Also added to the dialog itself, so its shortcut works wherever focus is in the window.
    QDialog::addAction(action);
    return action;
}

void ReportPreviewWindow::buildToolBar()
{
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("previewBar"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addAction(addAction(QStringLiteral("actZoomIn"), QStringLiteral("放大"), QKeySequence::ZoomIn,
                             [this] { m_view->zoomIn(); }));
    bar->addAction(addAction(QStringLiteral("actZoomOut"), QStringLiteral("缩小"), QKeySequence::ZoomOut,
                             [this] { m_view->zoomOut(); }));
    bar->addAction(addAction(QStringLiteral("actWholePage"), QStringLiteral("整页"), {}, [this] { m_view->fitWholePage(); }));
    bar->addAction(addAction(QStringLiteral("actPageWidth"), QStringLiteral("页宽"), {}, [this] { m_view->fitPageWidth(); }));
    bar->addAction(addAction(QStringLiteral("actZoom100"), QStringLiteral("100%"), QKeySequence(Qt::CTRL | Qt::Key_0),
                             [this] { m_view->setZoom(1.0); }));
    bar->addSeparator();
    bar->addAction(addAction(QStringLiteral("actLoad"), QStringLiteral("打开"), QKeySequence::Open, [this] { load(); }));
    bar->addAction(addAction(QStringLiteral("actSave"), QStringLiteral("保存"), QKeySequence::Save, [this] { save(); }));
    bar->addAction(addAction(QStringLiteral("actPrint"), QStringLiteral("打印"), QKeySequence::Print, [this] { print(); }));
    bar->addAction(addAction(QStringLiteral("actFind"), QStringLiteral("查找"), QKeySequence::Find,
                             [this] { showFindBar(); }));
    bar->addAction(addAction(QStringLiteral("actPageSetup"), QStringLiteral("页面设置"), {}, [this] { pageSetup(); }));

    auto *exportMenu = new QMenu(this);
    exportMenu->addAction(addAction(QStringLiteral("actExportExcel"), QStringLiteral("导出到Excel"), {},
                                    [this] { exportExcel(); }));
    exportMenu->addAction(addAction(QStringLiteral("actExportJpeg"), QStringLiteral("导出为JPEG图片"), {},
                                    [this] { exportJpeg(); }));
    auto *exportAction = new QAction(QStringLiteral("导出"), this);
    exportAction->setObjectName(QStringLiteral("actExport"));
    exportAction->setToolTip(QStringLiteral("导出"));
    // The export entry has no slot of its own; InstantPopup makes a click open its menu at once.
    exportAction->setMenu(exportMenu);
    bar->addAction(exportAction);
    if (auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(exportAction)))
        button->setPopupMode(QToolButton::InstantPopup);
    bar->addSeparator();

    bar->addAction(addAction(QStringLiteral("actFirst"), QStringLiteral("第一页"), Qt::Key_Home,
                             [this] { m_view->goToPage(0); }));
    bar->addAction(addAction(QStringLiteral("actPrevious"), QStringLiteral("上一页"), Qt::Key_PageUp,
                             [this] { m_view->goToPage(m_view->currentPage() - 1); }));
    m_pageBox = new QLineEdit(bar);
    m_pageBox->setObjectName(QStringLiteral("pageBox"));
    m_pageBox->setToolTip(QStringLiteral("页码"));
    m_pageBox->setAlignment(Qt::AlignCenter);
    // Wide enough for five-digit numbers on both sides of the slash, plus 12 px.
    m_pageBox->setFixedWidth(m_pageBox->fontMetrics().horizontalAdvance(QStringLiteral("00000 / 00000")) + 12);
    connect(m_pageBox, &QLineEdit::returnPressed, this, [this] {
        takePageNumber();
        // The navigator's keys turn pages again, not the box's cursor.
        m_view->setFocus();
    });
    // editingFinished also fires when focus leaves, so an abandoned edit is replaced by the page
    // really shown.
    connect(m_pageBox, &QLineEdit::editingFinished, this, [this] { showPageNumber(); });
    bar->addWidget(m_pageBox);
    bar->addAction(addAction(QStringLiteral("actNext"), QStringLiteral("下一页"), Qt::Key_PageDown,
                             [this] { m_view->goToPage(m_view->currentPage() + 1); }));
    bar->addAction(addAction(QStringLiteral("actLast"), QStringLiteral("最后一页"), Qt::Key_End,
                             [this] { m_view->goToPage(m_view->pageCount() - 1); }));
    bar->addSeparator();
    bar->addAction(addAction(QStringLiteral("actExit"), QStringLiteral("退出"), {}, [this] { reject(); }));
}

void ReportPreviewWindow::buildFindBar()
{
    m_findBar = new QWidget(this);
    m_findBar->setObjectName(QStringLiteral("findBar"));
    auto *row = new QHBoxLayout(m_findBar);
    row->setContentsMargins(6, 3, 6, 3);
    row->addWidget(new QLabel(QStringLiteral("查找内容"), m_findBar));
    m_findText = new QLineEdit(m_findBar);
    m_findText->setObjectName(QStringLiteral("findText"));
    row->addWidget(m_findText, 1);
    m_caseSensitive = new QCheckBox(QStringLiteral("区分大小写"), m_findBar);
    m_caseSensitive->setObjectName(QStringLiteral("caseSensitive"));
    row->addWidget(m_caseSensitive);
    m_findNext = new QPushButton(QStringLiteral("查找下一个"), m_findBar);
    m_findNext->setObjectName(QStringLiteral("findNext"));
    m_findNext->setAutoDefault(false);
    row->addWidget(m_findNext);
    connect(m_findNext, &QPushButton::clicked, this, [this] { runGuarded([this] { findNext(); }); });
    connect(m_findText, &QLineEdit::returnPressed, this, [this] { runGuarded([this] { findNext(); }); });
    // Esc leaves the find bar, not the window.
    new KeyHook(m_findText, [this](int key) {
        if (key != Qt::Key_Escape)
            return false;
        m_findBar->hide();
        m_view->setFocus();
        return true;
    });
    // A changed question starts again from the page shown.
    connect(m_findText, &QLineEdit::textEdited, this, [this] { m_hitPage = -1; });
    connect(m_caseSensitive, &QCheckBox::toggled, this, [this] { m_hitPage = -1; });
    m_findBar->hide();
}

void ReportPreviewWindow::showPages(const ReportPages &pages)
{
    // New pages make the old hit meaningless.
    m_hitPage = -1;
    m_view->setPages(&pages);
    showPageNumber();
}

void ReportPreviewWindow::showPageNumber()
{
    m_pageBox->setText(QStringLiteral("%1 / %2").arg(m_view->currentPage() + 1).arg(m_view->pageCount()));
}

void ReportPreviewWindow::takePageNumber()
{
    // Only leading digits count, so "12 / 40" goes to index 11. Text with no leading number moves
    // nothing, and the box shows the current page again.
    static const QRegularExpression leadingNumber(QStringLiteral("^\\s*(\\d+)"));
    const QRegularExpressionMatch match = leadingNumber.match(m_pageBox->text());
    if (match.hasMatch())
        m_view->goToPage(match.captured(1).toInt() - 1);
    showPageNumber();
}

QString ReportPreviewWindow::suggestedFile(const QString &suffix) const
{
    // m_name becomes the loaded file's base name after load, so a saved file suggests that name.
    return QDir(lastFolder()).filePath(ReportName::safeFileName(m_name) + suffix);
}

QString ReportPreviewWindow::withSuffix(const QString &path, const QString &suffix)
{
    // "report" becomes "report.pdf", while any name that already has a suffix, such as "sales.v2",
    // stays as typed.
    return QFileInfo(path).suffix().isEmpty() ? path + suffix : path;
}

void ReportPreviewWindow::load()
{
    const QString path = prompts().openFileName(QStringLiteral("打开"), lastFolder(), PdfFilter);
    if (path.isEmpty())
        return;
    // Null after a cancel. Nothing then changes: the pages shown, the title and the remembered
    // folder stay as they were.
    std::unique_ptr<PdfReport> loaded = loadWithProgress(path);
    if (!loaded)
        return;
    rememberFolder(path);
    m_loaded = std::move(loaded);
    m_name = QFileInfo(path).completeBaseName();
    setWindowTitle(m_name);
    showPages(*m_loaded);
}

std::unique_ptr<PdfReport> ReportPreviewWindow::loadWithProgress(const QString &path)
{
    // A long or damaged file is read on a thread of its own; "取消" leaves it
    // to end there and the pages shown stay.
    PdfReportLoading loading(path);
    const QString label = QStringLiteral("正在打开“%1”……").arg(QFileInfo(path).fileName());
    ReportProgress progress(QStringLiteral("打开"), [label](int) { return label; }, 0, true);
    // Waits at most one Pulse at a time. step(0) keeps the progress window alive and returns false
    // when the user cancels.
    while (!loading.wait(Pulse))
        if (!progress.step(0))
            return nullptr;
    return loading.take();
}

void ReportPreviewWindow::save()
{
    const QString caption = QStringLiteral("保存");
    QString path = prompts().saveFileName(caption, suggestedFile(QStringLiteral(".pdf")), PdfFilter);
    if (path.isEmpty())
        return;
    path = withSuffix(path, QStringLiteral(".pdf"));
    // Saving a loaded file onto itself asks nothing; copyLoadedFile then returns true without
    // writing.
    const bool ontoItself = m_loaded && sameFile(path, m_loaded->path());
    if (!ontoItself && !mayReplace(caption, {path}))
        return;
    bool saved = false;
    if (m_loaded) {
        saved = copyLoadedFile(path);
    } else {
        // For a prepared report, progress is counted in pages.
        ReportProgress progress(caption, QStringLiteral("正在保存"), m_report->pageCount());
        saved = saveReportPdf(*m_report, path, progress.stepper());
    }
    // A false result is shown as a cancelled save, and the folder is not remembered.
    if (!saved) {
        showMessage(QStringLiteral("保存已取消，文件没有保存。"));
        return;
    }
    rememberFolder(path);
}

bool ReportPreviewWindow::copyLoadedFile(const QString &path) const
{
    // The file as it was: its text stays as selectable as it came.
    if (sameFile(path, m_loaded->path()))
        return true;
    const QString unwritable = QStringLiteral("文件“%1”无法写入！").arg(QDir::toNativeSeparators(path));
    // The copy is written to a ReplacingFile. The target is replaced only by copy.replace() after
    // a complete copy.
    ReplacingFile copy(path);
    if (!copy.open())
        throw AppError(copy.refusal(unwritable));
    // A long file is copied on a thread of its own, with the progress window.
    constexpr qint64 Megabyte = 1 << 20;
    // Rounds up to whole megabytes: a 1.5 MB file counts as 2, and an empty file as 0.
    const int megabytes = int((m_loaded->fileSize() + Megabyte - 1) / Megabyte);
    ReportProgress progress(
        QStringLiteral("保存"),
        [megabytes](int done) { return QStringLiteral("正在保存，已完成 %1 / %2 MB……").arg(done).arg(megabytes); },
        megabytes, true);
    std::atomic<bool> goOn{true};
    // The worker checks goOn at each progress callback; returning false stops the copy.
    std::future<bool> copied = std::async(std::launch::async, [&] {
        return m_loaded->copyFile(copy.device(), [&](qint64 done) {
            progress.setDone(int(done / Megabyte));
            return goOn.load();
        });
    });
    // The user-interface thread polls every Pulse. A cancel only sets goOn, and the loop still
    // waits for the worker to return before copy goes out of scope.
    while (copied.wait_for(Pulse) == std::future_status::timeout)
        if (!progress.step(progress.done()))
            goOn = false;
    // get() also rethrows an exception thrown on the worker thread.
    const bool whole = copied.get();
    // A cancel is checked first, so a cancelled copy returns false and the target is never
    // replaced.
    if (!goOn)
        return false;
    if (!whole || !copy.replace())
        throw AppError(unwritable);
    return true;
}

void ReportPreviewWindow::print()
{
    if (!m_loaded) {
        m_print(m_layout);
        return;
    }
    // A loaded file is printed here with the layout of its first page; a prepared report goes to
    // m_print with the current layout.
    const ReportRun run{m_loaded->path(), m_loaded->pageLayout(0), m_loaded->pageCount(), m_name};
    std::unique_ptr<QPrinter> printer = reportOutput().choosePrinter(run);
    if (!printer)
        return;
    // The order comes from the printer's settings, and progress counts the pages in that order.
    const QList<int> order = reportPrintOrder(m_loaded->pageCount(), *printer);
    ReportProgress progress(QStringLiteral("打印"), QStringLiteral("正在打印"), int(order.size()));
    // Only a job that never started is an error; other results end quietly.
    if (printReportPages(*m_loaded, *printer, order, progress.stepper()) == ReportPrintResult::NotStarted)
        throw AppError(QStringLiteral("打印机无法开始打印！"));
}

void ReportPreviewWindow::showFindBar()
{
    m_findBar->show();
    m_findText->setFocus();
    m_findText->selectAll();
}

void ReportPreviewWindow::findNext()
{
    const QString wanted = m_findText->text();
    if (wanted.isEmpty())
        return;
    const Qt::CaseSensitivity sensitivity = m_caseSensitive->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const int count = pages().pageCount();
    // After the last hit while it is on the page shown, else from the top of that page.
    const bool goOn = m_hitPage == m_view->currentPage();
    const int startPage = m_view->currentPage();
    // Reading the text of thousands of loaded pages takes long: it can stop.
    ReportProgress progress(QStringLiteral("查找"), QStringLiteral("正在查找"), count);
    // Runs count + 1 steps so the start page is visited twice. With 3 pages starting at page 1,
    // the order is 1, 2, 0, 1. With no pages, nothing is searched.
    for (int step = 0; step <= count && count > 0; ++step) {
        const int page = (startPage + step) % count;
        const QList<ReportTextCell> cells = reportTextCells(pages().pageText(page));
        for (int cell = 0; cell < cells.size(); ++cell) {
            qsizetype from = 0;
            // On the first step of a continued search, cells before the last hit are skipped, and
            // the hit's own cell is searched from the character after it.
            if (step == 0 && goOn) {
                if (cell < m_hitCell)
                    continue;
                if (cell == m_hitCell)
                    from = m_hitAt + 1;
            }
            const qsizetype at = cells.at(cell).text().indexOf(wanted, from, sensitivity);
            // The page shown is searched again at the end only up to where the search began.
            if (at < 0 || (step == count && (!goOn || cell > m_hitCell || (cell == m_hitCell && at > m_hitAt))))
                continue;
            m_hitPage = page;
            m_hitCell = cell;
            m_hitAt = at;
            m_view->goToPage(page);
            // places gives one box per line the match spans in its cell.
            m_view->setMarks(page, cells.at(cell).places(at, wanted.size()));
            return;
        }
        // Progress moves after each page; min keeps the extra revisit step within count. A cancel
        // returns and leaves the current mark.
        if (!progress.step(std::min(step + 1, count)))
            return;
    }
    // Page -1 with no places clears any mark left by an earlier hit.
    m_view->setMarks(-1, {});
    showMessage(QStringLiteral("没有找到“%1”").arg(wanted));
}

void ReportPreviewWindow::pageSetup()
{
    // A loaded file has no template to lay out again; page setup changes its paper instead.
    if (m_loaded) {
        fitLoadedFile();
        return;
    }
    const std::optional<QPageLayout> chosen = reportOutput().pageSetup(m_layout);
    if (!chosen)
        return;
    m_layout = *chosen;
    // Without a relayout function, the chosen layout is only kept for the next m_print.
    if (!m_relayout)
        return;
    // The lines of a page shown before stand elsewhere now: the new pages show from the first.
    if (const ReportPages *pages = m_relayout(m_layout)) {
        m_report = pages;
        // Later prints and page setups start from the layout the new pages actually carry.
        m_layout = pages->pageLayout(0);
        showPages(*pages);
    }
}

void ReportPreviewWindow::fitLoadedFile()
{
    // showPages returns the view to the first page, so the page shown is restored afterwards.
    const int page = m_view->currentPage();
    const std::optional<QPageLayout> chosen = reportOutput().pageSetup(m_loaded->pageLayout(page));
    if (!chosen)
        return;
    m_loaded->setPaper(*chosen);
    showPages(*m_loaded);
    m_view->goToPage(page);
}

void ReportPreviewWindow::exportExcel()
{
    const ReportSheetWriter &writer = reportSheetWriter();
    // An empty writer means no Excel export is available.
    if (!writer)
        throw AppError(QStringLiteral("没有Excel导出。"));
    const QString caption = QStringLiteral("导出到Excel");
    QString path = prompts().saveFileName(caption, suggestedFile(QStringLiteral(".xls")),
                                          QStringLiteral("Excel 文件 (*.xls)"));
    if (path.isEmpty())
        return;
    path = withSuffix(path, QStringLiteral(".xls"));
    if (!mayReplace(caption, {path}))
        return;
    // Built from pages(), so an opened file is exported as well as a prepared report.
    writer(path, reportSheet(pages()));
    rememberFolder(path);
    // When no program opens the file, the user is at least told where it went.
    if (!openFileWithDefaultProgram(path))
        showMessage(QStringLiteral("报表已导出到 %1").arg(QDir::toNativeSeparators(path)));
}

void ReportPreviewWindow::exportJpeg()
{
    const QString caption = QStringLiteral("导出为JPEG图片");
    QString path = prompts().saveFileName(caption, suggestedFile(QStringLiteral(".jpg")),
                                          QStringLiteral("JPEG 图片 (*.jpg)"));
    if (path.isEmpty())
        return;
    path = withSuffix(path, QStringLiteral(".jpg"));
    // jpegPageFiles lists one file per page, and all of them are checked with a single question
    // before anything is written.
    if (!mayReplace(caption, jpegPageFiles(path, pages().pageCount())))
        return;
    const std::optional<QString> dpiText = prompts().inputText(
        caption, QStringLiteral("分辨率（每英寸点数）："), QString::number(DefaultJpegDpi));
    if (!dpiText)
        return;
    bool ok = false;
    // Surrounding spaces are allowed, but any other text, such as "150dpi", fails toInt and is
    // refused.
    const int dpi = dpiText->trimmed().toInt(&ok);
    if (!ok || dpi < MinJpegDpi || dpi > MaxJpegDpi)
        throw AppError(QStringLiteral("分辨率应是 %1 到 %2 之间的整数。").arg(MinJpegDpi).arg(MaxJpegDpi));
    ReportProgress progress(caption, QStringLiteral("正在导出"), pages().pageCount());
    exportReportJpeg(pages(), path, dpi, progress.stepper());
    // A cancelled export ends without moving the remembered folder.
    if (progress.cancelled()) {
        showMessage(QStringLiteral("导出已取消，已写出的图片都已删除。"));
        return;
    }
    rememberFolder(path);
}
