#pragma once
#include <QDialog>
#include <QPageLayout>
#include <QString>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QWidget;
class PdfReport;
class ReportPageView;
class ReportPages;

// The modal preview window of every report: the pages as they print, with
// zoom, load, save, print, find, page setup, export and the navigator.
class ReportPreviewWindow : public QDialog {
    Q_OBJECT
public:
    // The pages stay the caller's. print prints them through the report's own
    // print, with the paper of the page setup; relayout lays the report out
    // on that paper (without it the pages stay as they are). title names the
    // document (ReportName) and the files offered.
    ReportPreviewWindow(const QString &title, const ReportPages &pages, const QPageLayout &layout,
                        std::function<void(const QPageLayout &)> print, QWidget *parent = nullptr,
                        std::function<const ReportPages *(const QPageLayout &)> relayout = {});
    ~ReportPreviewWindow() override;

    // The pages shown: the report's, or those of a file loaded since.
    const ReportPages &pages() const;
    bool showsLoadedFile() const { return m_loaded != nullptr; }
    ReportPageView *pageView() const { return m_view; }
    QLineEdit *pageBox() const { return m_pageBox; }
    QWidget *findBar() const { return m_findBar; }
    QLineEdit *findText() const { return m_findText; }
    QCheckBox *caseSensitive() const { return m_caseSensitive; }
    QPushButton *findNextButton() const { return m_findNext; }
    QPageLayout printLayout() const { return m_layout; }

    void load();
    void save();
    void print();
    void showFindBar();
    void findNext();
    void pageSetup();
    void exportExcel();
    void exportJpeg();

private:
    QAction *addAction(const QString &name, const QString &text, const QKeySequence &key,
                       const std::function<void()> &slot);
    void buildToolBar();
    void buildFindBar();
    void showPages(const ReportPages &pages);
    // Null when "取消" was pressed.
    std::unique_ptr<PdfReport> loadWithProgress(const QString &path);
    // False when "取消" was pressed; the file is then as it was.
    bool copyLoadedFile(const QString &path) const;
    // Page setup of a loaded file, which cannot be laid out again: its pages
    // are scaled onto the paper chosen.
    void fitLoadedFile();
    void showPageNumber();
    void takePageNumber();
    // Where file dialogs start, with the document's name as the suggested file.
    QString suggestedFile(const QString &suffix) const;
    static QString withSuffix(const QString &path, const QString &suffix);

    const ReportPages *m_report;
    std::unique_ptr<PdfReport> m_loaded;
    QPageLayout m_layout;
    std::function<void(const QPageLayout &)> m_print;
    std::function<const ReportPages *(const QPageLayout &)> m_relayout;
    QString m_name;
    ReportPageView *m_view;
    QLineEdit *m_pageBox = nullptr;
    QWidget *m_findBar = nullptr;
    QLineEdit *m_findText = nullptr;
    QCheckBox *m_caseSensitive = nullptr;
    QPushButton *m_findNext = nullptr;
    // The place of the last hit: its page, its cell and where in the cell's text.
    int m_hitPage = -1;
    int m_hitCell = -1;
    qsizetype m_hitAt = -1;
};
